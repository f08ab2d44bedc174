// The randomize screen: random phases and frequency offsets for the chosen voices.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void RandomizeScreen();
