#include "screens/setup/band_width_screen.h"

// Until the screen exists, opening it returns at once.
void BandWidthScreen() {}
