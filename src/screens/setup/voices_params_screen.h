// The voices parameters screen: every voice's detune and volume, and the frequency scale mode.
#pragma once

#include <string>

#include "params/instrument_params.h"

// Runs the screen until the user leaves it; the caller redraws afterwards.
void VoicesParamsScreen();

// A voice's readout right of its frequency slider: the frequency with two
// decimals and " Hz", then the offset in parentheses, in percent in the
// proportional scale and in Hz in the linear one ("448.80 Hz (+2.00 %)").
std::string VoiceFrequencyReadout(const InstrumentParams& p, int detune, double noteFrequency);
