// Freehand mode: the user draws one period with the mouse while the two
// bar panels show its spectrum; OK (or Enter) turns the drawing into sine
// harmonics, I does the same and smooths, Cancel (or Esc) keeps the voice.
#pragma once

#include <functional>

#include "screens/voice/editor_state.h"

// Runs the mode until it is left. The caller clears the waveform box and
// redraws the whole screen afterwards. In the modulator's editor a hint line
// replaces the OK and Cancel buttons, the drawing is not played by the test
// tone, and F1 opens the help on helpTopic, after which redrawScreen draws
// the editor again and the mode shows the drawing so far.
void FreehandMode(VoiceEditorState& state, int helpTopic = -1, const std::function<void()>& redrawScreen = {});
