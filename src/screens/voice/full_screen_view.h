// One period of the voice across the whole screen, until a key is pressed.
#pragma once

#include "screens/voice/editor_state.h"

void FullScreenView(const VoiceEditorState& state);
