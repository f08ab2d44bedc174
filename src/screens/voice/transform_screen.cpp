#include "screens/voice/transform_screen.h"

// Until the screen exists, opening it returns at once.
void TransformScreen(int /*voice*/) {}
