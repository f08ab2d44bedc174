#include "screens/setup/randomize_screen.h"

// Until the screen exists, opening it returns at once.
void RandomizeScreen() {}
