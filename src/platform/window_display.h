// The SDL2 window backend.
#pragma once

#include <memory>

#include "platform/display.h"

// A window titled "Orvella 2.1" showing the framebuffer, or nothing when no
// display is available (no DISPLAY, SDL_VIDEODRIVER=dummy, ...).
std::unique_ptr<DisplayBackend> MakeWindowDisplay();
