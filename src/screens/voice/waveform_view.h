// One period of the voice as the editor plots it, in the waveform box
// (14,39)-(272,201) with the centre line at row 120.
#pragma once

#include <array>

#include "screens/voice/editor_state.h"

// The 256 points of one period: the inverse transform of the harmonics for
// the sine shape, the sum of shaped harmonics otherwise.
std::array<double, 256> VoiceWavePoints(const HarmonicBank& bank, int harmonicCount);

// The sum of A_k f(2 pi n k / period + phi_k) / 256 over the sounding
// harmonics at point n of a period of that many points (f the sine for shape 0).
double ShapedHarmonicSum(const HarmonicBank& bank, int harmonicCount, int n, int period);

// Pixel offsets scaled so that the largest point is 80; all 0 for silence.
PlottedWave PlotOffsets(const std::array<double, 256>& points);

// Recomputes the waveform of the state's bank, replaces the plotted curve
// (segments or single pixels), keeps it in editorWave, hands it to the test
// tone and, with tags, draws the filter and transform tags. Clears the
// state's redrawPending.
void RedrawWaveform(VoiceEditorState& state, bool withTags, bool asSegments);
// The same with tags, drawn as REALDRAW says.
void RedrawWaveform(VoiceEditorState& state);

// Black inside of the waveform box.
void ClearWaveformBox();

// The test tone's period: the low bytes of the plotted values.
void SendToTestTone(const PlottedWave& wave);

// Test hook: how many times a waveform has been recomputed so far.
long WaveformRecomputeCount();
