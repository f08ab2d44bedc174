// The backend without a window: the framebuffer is kept but never shown and
// no input arrives except close requests (SIGTERM).
#pragma once

#include <memory>

#include "platform/display.h"

std::unique_ptr<DisplayBackend> MakeHeadlessDisplay();

// Real-time helpers shared by the backends that run on the wall clock.
std::uint64_t WallClockMs();
void SleepMs(int ms);
