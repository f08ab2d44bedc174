#include "screens/global/flanger_screen.h"

// Until the screen exists, opening it returns at once.
void FlangerScreen() {}
