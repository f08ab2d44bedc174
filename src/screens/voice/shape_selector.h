// The eight wave-shape icons of the voice editor and the slider of the
// pulse shape's parameter.
#pragma once

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// Icon s (0..7) in its box, in colour 10 when highlighted, else 2.
void DrawShapeIcon(const VoiceEditorState& state, int s, bool highlighted);
// All eight, the bank's own shape highlighted.
void DrawShapeIcons(const VoiceEditorState& state);

// A click on an icon other than the current shape selects it; true when the
// shape changed (the waveform has to be recomputed).
bool ShapeSelector(VoiceEditorState& state, const PointerState& p);

void DrawShapeParamSlider(const HarmonicBank& bank);
// Follows the pointer while a button is down on the slider; true when the
// waveform has to be recomputed at once (pulse shape, and REALTIME on or the
// button already released). Otherwise a change only sets redrawPending.
bool ShapeParamSlider(VoiceEditorState& state, const PointerState& p);
