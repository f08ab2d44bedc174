#include "screens/voice/filter_setup.h"

// Until the screen exists, opening it returns at once.
int FilterSetupScreen(int /*voice*/) { return 0; }
