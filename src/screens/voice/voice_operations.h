// The one-step rewrites of a harmonic bank: Clear, Smooth and Convert to
// sine. They change only harmonics 1..harmonicCount.
#pragma once

#include <array>

#include "screens/voice/editor_state.h"

// Amplitudes and phases 0.
void ClearBank(HarmonicBank& bank, int harmonicCount);
// A linear taper that keeps harmonic 1 and weakens the highest most, then
// rescaled so that the strongest is 255 (when harmonic 1 still sounds).
void SmoothBank(HarmonicBank& bank, int harmonicCount);
// The sine harmonics that reproduce the plotted waveform; the shape becomes
// the sine.
void ConvertToSine(HarmonicBank& bank, int harmonicCount, const PlottedWave& wave);
// The same for a period of real values, dropping harmonics whose analysed
// amplitude is below the threshold (the editor's conversion uses 0.05).
void ConvertToSine(HarmonicBank& bank, int harmonicCount, const std::array<double, 256>& wave, double threshold);
// Scales the curve so that its largest value is 160 (all 0 when silent).
void NormaliseWave(PlottedWave& wave);
// Angle of (x, y) from the positive x axis towards the positive y axis, in
// -pi..pi; pi/2 or -pi/2 on the y axis, 0 at the origin.
double PointAngle(double x, double y);
