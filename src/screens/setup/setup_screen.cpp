#include "screens/setup/setup_screen.h"

// Until the screen exists, opening it returns at once.
void SetupScreen() {}
