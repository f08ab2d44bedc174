// The two values the screens pass to one another through the main loop.
#pragma once

#include <cstdint>

// The start screen's code and, while voices are edited, the number (1..VoiceCount)
// of the voice being edited.
extern std::uint16_t CurrentVoice;
// The voice marked on the start screen for copying or combining; 0 when none.
extern std::uint8_t MarkedVoice;
