// The voice switch grid: cell hit test, the value a drag paints, the right
// button, the last cell changed, and leaving or releasing ending a press.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ui/voice_switch_grid.h"

namespace {

// The band width and smoothing screens' grid: 64 x 30 cells every 74 x 45.
constexpr VoiceSwitchGridSpec kGrid{27, 250, 74, 45, 64, 30, 609, 325, 415};

PointerState At(int x, int y, unsigned buttons = kLeftButton) { return {x, y, buttons}; }

struct Flags {
    std::array<bool, 33> on{};
    std::vector<int> changed;
};

int Pass(Flags& f, VoiceSwitchGridPress& press, const PointerState& p, int voices = 16) {
    return VoiceSwitchGrid(
        kGrid, voices, p, press, [&](int v) { return f.on[v]; },
        [&](int v, bool on) {
            f.on[v] = on;
            f.changed.push_back(v);
        });
}

// The middle of voice v's cell.
PointerState Cell(int v, unsigned buttons = kLeftButton) {
    const int i = (v - 1) % 8;
    const int j = (v - 1) / 8;
    return At(27 + 74 * i + 32, 250 + 45 * j + 15, buttons);
}

}  // namespace

TEST(VoiceSwitchGrid, CellsBetweenGapsAndOutsideTheArea) {
    struct Case {
        int x, y, voices, voice;
    } cases[] = {
        {27, 250, 16, 1},  {91, 280, 16, 1},   {92, 260, 16, 0},  {101, 250, 16, 2}, {27, 281, 16, 0},
        {27, 295, 16, 9},  {609, 325, 16, 16}, {27, 340, 16, 0},  {27, 340, 32, 17}, {609, 415, 32, 32},
        {26, 260, 16, 0},  {610, 260, 16, 0},  {27, 416, 32, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoiceSwitchCellAt(kGrid, c.voices, c.x, c.y), c.voice) << c.x << "," << c.y;
    }
}

TEST(VoiceSwitchGrid, ADragPaintsTheOppositeOfTheFirstCellOnce) {
    Flags f;
    f.on[1] = true;
    f.on[3] = true;
    VoiceSwitchGridPress press;
    EXPECT_EQ(Pass(f, press, Cell(1)), 1);
    EXPECT_EQ(Pass(f, press, Cell(1)), 0);  // the same cell again: nothing
    for (int v = 2; v <= 5; ++v) EXPECT_EQ(Pass(f, press, Cell(v)), v);
    for (int v = 1; v <= 5; ++v) EXPECT_FALSE(f.on[v]) << v;
    EXPECT_EQ(f.changed, (std::vector<int>{1, 2, 3, 4, 5}));

    // Released: the next press starts afresh on an off cell and paints on.
    EXPECT_EQ(Pass(f, press, At(100, 100, 0)), 0);
    EXPECT_EQ(Pass(f, press, Cell(2)), 2);
    EXPECT_EQ(Pass(f, press, Cell(10)), 10);
    EXPECT_TRUE(f.on[2]);
    EXPECT_TRUE(f.on[10]);
}

TEST(VoiceSwitchGrid, TheRightButtonSwitchesEveryCellOn) {
    Flags f;
    f.on[4] = true;
    VoiceSwitchGridPress press;
    for (int v : {4, 5, 6}) Pass(f, press, Cell(v, kRightButton));
    EXPECT_TRUE(f.on[4]);
    EXPECT_TRUE(f.on[5]);
    EXPECT_TRUE(f.on[6]);
}

TEST(VoiceSwitchGrid, LeavingTheGridForgetsTheLastCell) {
    Flags f;
    VoiceSwitchGridPress press;
    EXPECT_EQ(Pass(f, press, Cell(1)), 1);
    EXPECT_EQ(Pass(f, press, At(300, 200)), 0);  // above the grid, button still down
    EXPECT_EQ(press.lastVoice, 0);
    EXPECT_EQ(Pass(f, press, Cell(1)), 1);  // a new first cell: flipped back
    EXPECT_FALSE(f.on[1]);
    // With 16 voices a press in the rows of voices 17..32 is outside.
    EXPECT_EQ(Pass(f, press, Cell(20)), 0);
    EXPECT_EQ(Pass(f, press, Cell(20), 32), 20);
}
