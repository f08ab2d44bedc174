#include "screens/global/make_instrument_screen.h"

// Until the screen exists, opening it returns at once.
void MakeInstrumentScreen() {}
