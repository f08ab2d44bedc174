// The texts that show the current note to the screens: its frequency and the
// highest harmonic that fits below half the sampling rate.
#pragma once

#include <string>

// " 261.63", "  98.00": a blank, one more below 100 Hz, the integer part, "."
// and the hundredths in two digits (a rounding to 100 carries).
std::string NoteFrequencyText(double hz);

// "(CutOff = 42)", "(CutOff =  7)", or "(CutOff > 64)" above 64.
std::string CutOffText(int nyquistHarmonic);
