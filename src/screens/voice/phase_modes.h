// The two interactive phase edits of the voice editor: the phase shift
// (moves the waveform in time, harmonic k by k times the shift) and the
// phase offset (adds one constant to every phase). The pointer's row sets
// the amount while the curve and the phase heads follow; Esc cancels,
// Enter or a mouse button accepts.
#pragma once

#include "screens/voice/editor_state.h"

// Head offset of a phase in the previews: 60 - Round(((phase + 128) mod 256) x 60 / 256).
int PreviewPhaseOffset(int phase);

// Both do nothing when every amplitude is 0. The caller redraws the phase
// panel and the waveform afterwards.
void PhaseShift(VoiceEditorState& state);
void PhaseOffset(VoiceEditorState& state);
