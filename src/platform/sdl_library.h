// SDL2 is loaded when the window or the desktop's audio is first wanted, not
// at program start: a command-line render, --help and --version never load it
// (nor the X11, Wayland and sound-server libraries it brings along).
#pragma once

#include <string>

// Loads the library on the first call; whether it is there.
bool SdlLibraryLoaded();
// Why the library could not be loaded ("" when it was).
std::string SdlLibraryError();
