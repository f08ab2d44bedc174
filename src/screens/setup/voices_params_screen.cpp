#include "screens/setup/voices_params_screen.h"

// Until the screen exists, opening it returns at once.
void VoicesParamsScreen() {}
