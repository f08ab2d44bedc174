#include "screens/global/smoothing_screen.h"

// Until the screen exists, opening it returns at once.
void SmoothingScreen() {}
