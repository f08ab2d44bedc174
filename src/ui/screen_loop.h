// The shared parts of every screen's polling loop: the full-redraw prologue
// and epilogue, and the keyboard conventions (letters upper-cased, Esc or
// Enter leaves, F1 asks for help, other extended keys are read and ignored).
// The loop itself is the screen runner's (ui/screen_runner.h).
#pragma once

#include <string>

#include "ui/controls.h"

// Hides the cursor, clears the screen, frames it in colour 9, closes the
// title band with the line at y = 20 and writes the title at (titleX, 8) in
// the default font, colour 11.
void BeginScreenRedraw(const std::string& title, int titleX);
// Draws the Exit button at (exitX, exitY) (none when exitX is negative),
// shows the cursor and clears the hot button and the title-bar flag.
void EndScreenRedraw(HotControl& hot, bool& titleHot, int exitX = 20, int exitY = 30);

// One key of a poll pass.
struct ScreenKey {
    int code = -1;          // -1 when no key was waiting
    bool extended = false;  // code is then the scan code that followed the 0

    bool None() const { return code < 0; }
    bool Is(int c) const { return !extended && code == c; }
    // Esc or Enter: back to the main loop.
    bool Leaves() const;
    // F1: the help viewer on the screen's topic.
    bool AsksHelp() const;
};

// Reads one key when one is waiting, letters upper-cased; for an extended
// key its second code is read as well.
ScreenKey PollScreenKey();
