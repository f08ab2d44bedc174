// The editor of one voice: the voice editor of its own harmonics, joined to
// the transform screen.
#pragma once

#include "screens/voice/voice_editor_screen.h"

extern const VoiceEditorConfig kCarrierEditor;

// Edits voice CurrentVoice (set to 1 first when it is not a voice) and
// returns the next code: the previous or next voice, or 0 when left.
int VoiceEditor();

// The same, as the main loop calls it.
int EditVoice();
