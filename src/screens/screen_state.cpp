/*
 * Defines the shared voice values, both 0 until a screen sets them.
 */
#include "screens/screen_state.h"

std::uint16_t CurrentVoice = 0;
std::uint8_t MarkedVoice = 0;
