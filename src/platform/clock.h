// Time for the polling loops: a millisecond clock and a delay. Both are
// virtual under the scripted display, so tests never wait.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start.
std::uint64_t NowMs();

// Waits ms milliseconds; the window stays responsive meanwhile (key presses
// are queued, as a keyboard buffer would keep them).
void Delay(int ms);
