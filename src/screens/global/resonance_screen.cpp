#include "screens/global/resonance_screen.h"

// Until the screen exists, opening it returns at once.
void ResonanceScreen() {}
