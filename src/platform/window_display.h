// The SDL2 window backend.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

// A window titled "Orvella 2.1" showing the framebuffer, or nothing: when
// SDL_VIDEODRIVER asks for no window ("dummy", "offscreen"), with whyNot
// empty; else, when no window opens on a display (none is named, none
// answers, SDL2 is missing), with whyNot saying why.
std::unique_ptr<DisplayBackend> MakeWindowDisplay(std::string& whyNot);
