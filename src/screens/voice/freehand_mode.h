// Freehand mode: the user draws one period with the mouse while the two
// bar panels show its spectrum; OK (or Enter) turns the drawing into sine
// harmonics, I does the same and smooths, Cancel (or Esc) keeps the voice.
#pragma once

#include "screens/voice/editor_state.h"

// Runs the mode until it is left. The caller clears the waveform box and
// redraws the whole screen afterwards.
void FreehandMode(VoiceEditorState& state);
