// The flanger / chorus screen: the eight units, the original depth, the envelope and the feedback.
#pragma once

#include <string>

// Runs the screen until the user leaves it; the caller redraws afterwards.
void FlangerScreen();

// The readouts' texts.
// A signed depth as a percentage: " 100%", "- 50%", "  OFF" for 0.
std::string FlangerPercentText(int value);
// A delay in ms: value / 255 of 70 ms ("Delay 1" of a chorus) or of 7 ms, truncated to hundredths.
std::string FlangerDelayText(int value, bool chorusScale);
// A unit's rate: (value + 1) / 256 of 2 Hz, written like a delay, then " Hz".
std::string FlangerRateText(int value);
// A signed phase in degrees, with the degree sign.
std::string FlangerPhaseText(int value);
