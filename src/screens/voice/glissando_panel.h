// The glissando panel: a pitch glide at the start of the note, shown as a
// curve over 0.4 s between half and twice the frequency.
#pragma once

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// Row offset of the curve at point i (0..200) of the graph for a depth
// (signed byte) and a time (0..255).
int GlissandoCurveOffset(int depth, int time, int i);
// Depth for a pointer row b = y - 260 (1..120) of the depth track.
int GlissandoDepthForRow(int b);
// Time for a pointer offset 0..199 along the time track.
int GlissandoTimeForOffset(int offset);

void DrawGlissandoPanel(VoiceEditorState& state);
// The time and the depth control, in that order.
void GlissandoTimeControl(VoiceEditorState& state, const PointerState& p);
void GlissandoDepthControl(VoiceEditorState& state, const PointerState& p);
