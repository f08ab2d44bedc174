// The per-voice on/off cells of the smoothing, band width and resonance
// screens: where the cells lie, and one cell drawn as its switch shows it
// (voice number, frame and a sketch of one period of the voice's waveform).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "params/instrument_params.h"
#include "platform/pointer.h"
#include "ui/voice_switch_grid.h"

struct VoiceCellLayout {
    VoiceSwitchGridSpec grid;  // cell (i, j) has its origin at (x0 + i pitchX, y0 + j pitchY)
    int numberDx, numberDy;    // the voice number, from the origin
    int frameX1, frameY1, frameX2, frameY2;  // the frame, from the origin
    int waveDx, waveDy;        // column of the sketch's first point, and its centre row
    int waveColumns;           // points 0..waveColumns - 1, one period over waveColumns - 1
    int scaleDivisor;          // the sketch is divided by 2 x (sum of amplitudes) / scaleDivisor
    int exactHarmonics;        // harmonics 1..min(HarmonicCount, this) are summed exactly
    int noiseFrom;             // harmonics noiseFrom..HarmonicCount add noise (0: none)
    int boxX1, boxY1, boxX2, boxBottom16, boxBottom32;  // the frame round the grid, in colour 1
};

// 8 columns of 64 x 30 cells from (27, 250), 74 and 45 apart (smoothing).
extern const VoiceCellLayout kLargeVoiceCells;
// The same cells with every harmonic summed exactly (band width).
extern const VoiceCellLayout kLargeVoiceCellsExact;
// 8 columns of 28 x 14 cells from (20, 240), 34 and 29 apart (resonance).
extern const VoiceCellLayout kSmallVoiceCells;

int CellOriginX(const VoiceCellLayout& layout, int voice);
int CellOriginY(const VoiceCellLayout& layout, int voice);

// Voice number in colour 11, frame in 9 and sketch in 10 when on; 8, 1 and 8
// when off. The frame's interior is cleared first. The noise of the upper
// harmonics comes from a generator seeded with the voice, so a voice looks
// the same on every redraw.
void DrawVoiceCell(const InstrumentParams& p, const VoiceCellLayout& layout, int voice, bool on);

// The frame round the grid for the voice count.
void DrawVoiceCellBox(const VoiceCellLayout& layout, int voiceCount);

// One pass of the grid over flags[0..31] (voice 1..32, non-zero on): a changed
// flag is stored as 1 or 0 and redraw(v) called. Returns the voice changed, or 0.
int PollVoiceCells(const VoiceCellLayout& layout, int voiceCount, const PointerState& pointer,
                   VoiceSwitchGridPress& press, std::uint8_t* flags, const std::function<void(int voice)>& redraw);

// The sketch's row offsets from the centre row, one per column (0 when the
// voice is silent).
std::vector<int> VoiceCellSketch(const InstrumentParams& p, const VoiceCellLayout& layout, int voice);
