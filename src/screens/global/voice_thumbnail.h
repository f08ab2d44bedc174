// The start screen's grid of voices and the thumbnail drawn in each cell.
#pragma once

#include <string>

#include "params/instrument_params.h"

// The grid for a voice count: 4 columns of 128-pixel cells.
struct VoiceGrid {
    int columns = 4;
    int rows = 4;
    int cellHeight = 80;
    int gap = 25;
    int left = 25;
    int top = 25;

    int Cells() const { return columns * rows; }
    int X0(int cell) const { return left + (cell % columns) * (128 + gap); }
    int Y0(int cell) const { return top + (cell / columns) * (cellHeight + gap); }
    // The cell under (x, y), or -1 between and outside the cells.
    int CellAt(int x, int y) const;
};

// 16 voices: 4 x 4 cells of 128 x 80; 32 voices: 4 x 8 cells of 128 x 39.
VoiceGrid GridForVoiceCount(int voiceCount);

// Draws the thumbnail of voice cell + 1: frame, number, one period of the
// waveform and the badges of its settings.
void DrawVoiceThumbnail(const InstrumentParams& p, const VoiceGrid& grid, int cell);

// The badge texts.
std::string VolumeBadgeText(int volume);        // " 100%", "- 50%" ...
std::string FrequencyBadgeText(double hz);      // "261.63Hz", " 98.00Hz", "1046.5Hz"
std::string ModulationBadgeText(const InstrumentParams& p, int voice);  // "Db D T V Gu "; "" when none
