// The voices parameters screen: every voice's detune and volume, and the frequency scale mode.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void VoicesParamsScreen();
