// A grid of per-voice on/off cells (the smoothing, band width and resonance
// screens): 8 columns and 2 or 4 rows, voice v = 8 x row + column + 1.
//
// A press on a cell flips it; every further cell the pointer enters while
// the button stays down gets the value the first cell got, so a drag paints
// that state; with the right button every cell touched is switched on. The
// grid remembers the last cell it changed during a press, and forgets it
// when the buttons are released or the pointer leaves the grid.
#pragma once

#include <functional>

#include "platform/pointer.h"

struct VoiceSwitchGridSpec {
    int x0 = 0, y0 = 0;          // the first cell's top-left corner
    int pitchX = 0, pitchY = 0;  // from one cell to the next
    int cellWidth = 0;           // columns of a cell beyond its first: (x - x0) mod pitchX <= cellWidth
    int cellHeight = 0;          // rows likewise
    int right = 0;               // the last column of the area that takes presses
    int bottom16 = 0;            // its last row with 16 voices
    int bottom32 = 0;            // and with 32
};

// What the grid keeps between passes while a button is held.
struct VoiceSwitchGridPress {
    int lastVoice = 0;   // the cell changed last during this press (0 none)
    bool value = false;  // what the press writes
};

// The voice (1..voiceCount) whose cell is under the pointer, or 0 between
// cells and outside the area.
int VoiceSwitchCellAt(const VoiceSwitchGridSpec& grid, int voiceCount, int x, int y);

// One pass: when the press changes a cell, setFlag(v, on) is called (the
// screen stores the flag and redraws the cell) and v returned; else 0.
// flagOf(v) reads the stored flag.
int VoiceSwitchGrid(const VoiceSwitchGridSpec& grid, int voiceCount, const PointerState& pointer,
                    VoiceSwitchGridPress& press, const std::function<bool(int voice)>& flagOf,
                    const std::function<void(int voice, bool on)>& setFlag);
