// The vibrato panel: rate, depth and phase of the pitch modulation.
#pragma once

#include <string>

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// Readouts: "1.05Hz"; the depth in percent in three columns; the phase in
// degrees with a column kept for the sign, then the degree sign.
std::string VibratoRateText(int rate);
std::string VibratoDepthText(int depth);
std::string VibratoPhaseText(int phase);

// The stored value of a row (0 rate, 1 depth, 2 phase) for an offset 0..64.
int VibratoValueForOffset(int row, int offset);

void DrawVibratoPanel(const VoiceEditorState& state);
void VibratoControl(const VoiceEditorState& state, const PointerState& p);
