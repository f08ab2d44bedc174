#include "help/take_sample.h"

// Until the screen exists, opening it returns at once.
void TakeSample(int /*voice*/, int /*bank*/) {}
