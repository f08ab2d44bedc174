// The tremolo panel: rate, depth and phase of the amplitude modulation, with
// a picture of one second of it.
#pragma once

#include <string>

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// Readouts: "1.05 Hz"; "  7%", " 42%", "100%" and "  0" for no tremolo.
std::string TremoloRateText(int rate);
std::string TremoloDepthText(int depth);
// Rate or depth byte for a pointer offset 0..69 along a track.
int TremoloValueForOffset(int offset);

void DrawTremoloPanel(const VoiceEditorState& state);
void TremoloRateControl(const VoiceEditorState& state, const PointerState& p);
void TremoloDepthControl(const VoiceEditorState& state, const PointerState& p);
void TremoloPhaseControl(const VoiceEditorState& state, const PointerState& p);
