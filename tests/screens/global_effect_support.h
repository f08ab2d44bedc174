// Shared pieces of the effect screens' tests: dragging across voice cells,
// saving through the save dialog, and rendering what was saved.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "params/param_file.h"
#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/setup/file_dialogs.h"
#include "screens/voice_cell.h"
#include "synth/synth_test_support.h"

// The centre of voice v's cell.
inline int CellCentreX(const VoiceCellLayout& l, int v) { return CellOriginX(l, v) + l.grid.cellWidth / 2; }
inline int CellCentreY(const VoiceCellLayout& l, int v) { return CellOriginY(l, v) + l.grid.cellHeight / 2; }

// Presses on the first voice's cell, moves over every next one and releases.
inline Script& DragOverCells(Script& s, const VoiceCellLayout& l, const std::vector<int>& voices,
                             unsigned buttons = kLeftButton) {
    s.MoveTo(CellCentreX(l, voices.front()), CellCentreY(l, voices.front())).WaitPasses(kHoldPasses).Press(buttons);
    for (const int v : voices) s.MoveTo(CellCentreX(l, v), CellCentreY(l, v)).WaitPasses(kHoldPasses);
    return s.Release().WaitPasses(kHoldPasses);
}

// Leaves the screen with Esc at the end of a script.
inline Script& Leave(Script& s) { return s.WaitPasses(5).Key(kKeyEsc); }

// Saves the parameter set through the save dialog (keeping the instrument's
// name) into path and reads the file back.
inline InstrumentParams SaveThroughDialog(const std::string& path) {
    Script s;
    s.WaitPasses(5).Key(kKeyEnter).WaitPasses(300);
    s.WaitPasses(5).Text(path).Key(kKeyEnter).WaitPasses(300);
    {
        ScriptedDisplay run(s);
        SaveParamsDialog();
    }
    InstrumentParams p{};
    EXPECT_TRUE(ReadParamImage(path, p)) << path;
    return p;
}

// The parameter set as a file holds it (with the file's signature).
inline InstrumentParams SavedImage(const std::string& path) {
    EXPECT_TRUE(SaveParams(path)) << path;
    InstrumentParams p{};
    EXPECT_TRUE(ReadParamImage(path, p)) << path;
    return p;
}

// The byte offsets where two parameter sets differ.
inline std::vector<std::size_t> ChangedBytes(const InstrumentParams& a, const InstrumentParams& b) {
    const auto* pa = reinterpret_cast<const std::uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(&b);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < sizeof(InstrumentParams); ++i)
        if (pa[i] != pb[i]) changed.push_back(i);
    return changed;
}

// True when every changed byte lies inside the block.
template <std::size_t N>
bool OnlyInside(const std::vector<std::size_t>& changed, const InstrumentParams& p, const std::uint8_t (&block)[N]) {
    const auto base = static_cast<std::size_t>(block - reinterpret_cast<const std::uint8_t*>(&p));
    for (const std::size_t i : changed)
        if (i < base || i >= base + N) return false;
    return true;
}

// The sample file rendered from a parameter set at its own note.
inline std::vector<std::uint8_t> RenderedFile(const InstrumentParams& p) { return Render(p, SettingsFor(p)).bytes; }

// A short instrument of two sounding voices.
inline void ShortInstrument() {
    MakeSounding(1, 6);
    MakeSounding(2, 3, 2);
    gParams.VoiceDetune[1] = 1200;  // detuned, so that band width can pull it
    SetShort(gParams, 600);
    UpdateNoteFrequency();
}

// True when the region shows exactly the text drawn at (x, y) in the colour in
// the small font on the background.
inline bool RegionShowsText(int x1, int y1, int x2, int y2, int x, int y, const std::string& text, int colour,
                            int background = 0) {
    std::vector<std::uint8_t> shown;
    for (int py = y1; py <= y2; ++py)
        for (int px = x1; px <= x2; ++px) shown.push_back(static_cast<std::uint8_t>(GetPixel(px, py)));
    FillBox(x1, y1, x2, y2, background);
    SetTextStyle(SmallFont, HorizDir, 4);
    TextInColour(x, y, text, colour);
    std::size_t i = 0;
    bool same = true;
    for (int py = y1; py <= y2; ++py)
        for (int px = x1; px <= x2; ++px) {
            same = same && shown[i] == GetPixel(px, py);
            PutPixel(px, py, shown[i++]);
        }
    return same;
}

// How many pixels of the region have the colour.
inline int PixelsOf(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == colour ? 1 : 0;
    return n;
}

// The pixels of a region.
inline std::vector<int> RegionPixels(int x1, int y1, int x2, int y2) {
    std::vector<int> pixels;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pixels.push_back(GetPixel(x, y));
    return pixels;
}
