/*
 * Forwards clock readings and positive delays to the active display backend.
 */
#include "platform/clock.h"

#include "platform/display.h"

std::uint64_t NowMs() { return ActiveDisplay().NowMs(); }

void Delay(int ms) {
    if (ms > 0) ActiveDisplay().Delay(ms);
}
