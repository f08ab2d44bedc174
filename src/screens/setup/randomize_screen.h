// The randomize screen: random phases and frequency offsets for the chosen voices.
#pragma once

#include "screens/setup/voice_randomizer.h"

// Runs the screen until the user leaves it; the caller redraws afterwards.
void RandomizeScreen();

// The program's source of the screen's random numbers, seeded from the time
// of day when it is first used; a test seeds it to pin the result.
RandomSource& RandomizeRandomSource();
