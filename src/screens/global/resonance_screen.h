// The resonance screen: the resonance curve over frequency, its intensity, the per-harmonic depths and the voices it applies to.
#pragma once

#include <string>

#include "params/instrument_params.h"

// Runs the screen until the user leaves it; the caller redraws afterwards.
void ResonanceScreen();

// The height 0..132 of the bar of harmonic i (1..32) of the note: how strongly
// the curve, at the screen's intensity, lets it pass.
int ResonanceBarHeight(const InstrumentParams& p, double noteFrequency, int harmonic);
// The column 0..600 of the curve box where harmonic k of the note lies.
int HarmonicLineColumn(double noteFrequency, int harmonic);
// The pointer readout's texts for a place in the curve box.
std::string CurveFrequencyText(int x);  // "625 Hz", "2.5 KHz"
std::string CurveLevelText(int y);      // " 50 %"
