// The flanger screen driven by scripted mouse and keys: the readouts'
// texts, the chorus scale of "Delay 1", the sliders' right-click values,
// the start screen's "*", and switching the effect on and off in the sound.
#include <gtest/gtest.h>

#include "global_effect_support.h"
#include "params/param_layout.h"
#include "screens/global/flanger_screen.h"
#include "screens/global/start_screen.h"
#include "support/scratch_dir.h"
#include "ui/screen_probe.h"

namespace {

std::uint8_t* F() { return gParams.FlangerParams; }
// The bytes are stored unsigned while depths are signed, so a stored 128 has to read back as -128
// before it is compared.
std::int8_t SignedByte(int byte) { return static_cast<std::int8_t>(F()[byte]); }
// Units count from 1: unit 1 lies at y = 80 and unit 8 at y = 185.
int UnitRow(int unit) { return 15 * unit + 65; }

// Esc is appended here, so a script passed in must leave the screen open and serves for one run: a
// second call would add another Esc behind the first.
void RunWith(Script& s) {
    Leave(s);
    ScriptedDisplay run(s);
    FlangerScreen();
    EXPECT_TRUE(run.Finished());
}

// A unit readout at (x, r - 5) on its blue bar shows the text.
bool UnitReadoutShows(int x, int unit, int right, const std::string& text, int bottom = 12) {
    // RegionShowsText puts back the pixels it found, so a readout can be checked in the middle of
    // a run, even before a screenshot, without leaving a trace.
    const int y = UnitRow(unit) - 5;
    return RegionShowsText(x - 1, y, x + right, y + bottom, x, y, text, 11, 1);
}

class FlangerScreenTest : public ScreenTest {};

}  // namespace

TEST(FlangerReadouts, Texts) {
    // Percent is taken of 127, so 96 gives 75.6, shown as 76, and -128 is held at -100. Delays
    // spread 7, or 70 for the chorus, over 255 steps: 45 * 7 / 255 = 1.235 and 45 * 70 / 255 =
    // 12.35. Phase is 180 / 128 per step, which makes 64 exactly 90.
    struct Case {
        std::string shown, expected;
    } cases[] = {
        {FlangerPercentText(-128), "-100%"}, {FlangerPercentText(-127), "-100%"},
        {FlangerPercentText(0), "  OFF"},    {FlangerPercentText(127), " 100%"},
        {FlangerPercentText(96), "  76%"},   {FlangerPercentText(-22), "- 17%"},
        {FlangerPercentText(6), "   5%"},    {FlangerDelayText(45, false), " 1.23"},
        {FlangerDelayText(45, true), "12.35"}, {FlangerDelayText(255, true), "70.00"},
        {FlangerDelayText(255, false), " 7.00"}, {FlangerDelayText(0, true), " 0.00"},
        {FlangerDelayText(2, false), " 0.05"}, {FlangerRateText(64), " 0.50 Hz"},
        {FlangerRateText(255), " 2.00 Hz"},  {FlangerRateText(0), " 0.00 Hz"},
        {FlangerPhaseText(-128), "-180\xF8"}, {FlangerPhaseText(0), "   0\xF8"},
        {FlangerPhaseText(64), "  90\xF8"},  {FlangerPhaseText(5), "   7\xF8"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST_F(FlangerScreenTest, ChorusRewritesEveryDelay1ReadoutOnThe70msScale) {
    for (int u = 1; u <= 8; ++u) {
        // The values differ from unit to unit and between a unit's two delays, so a readout drawn
        // from a neighbour's byte fails. Unit 8 gets 160 and 200, still within a byte.
        F()[FlangerBytes::Delay1(u)] = static_cast<std::uint8_t>(20 * u);
        F()[FlangerBytes::Delay2(u)] = static_cast<std::uint8_t>(25 * u);
    }
    F()[FlangerBytes::kKind] = 0;
    Script s;
    s.WaitPasses(5).Call([] {
        for (int u = 1; u <= 8; ++u)
            EXPECT_TRUE(UnitReadoutShows(234, u, 28, FlangerDelayText(20 * u, false))) << "flange, unit " << u;
    });
    HoldClick(s, 400, 45);  // "Chorus"
    s.Call([] {
        EXPECT_EQ(F()[FlangerBytes::kKind], 1);
        for (int u = 1; u <= 8; ++u) {
            EXPECT_TRUE(UnitReadoutShows(234, u, 28, FlangerDelayText(20 * u, true))) << "chorus, unit " << u;
            // "Delay 2" keeps the short scale under the chorus.
            EXPECT_TRUE(UnitReadoutShows(344, u, 28, FlangerDelayText(25 * u, false))) << "delay 2, unit " << u;
        }
        EXPECT_EQ(GetPixel(419, 49), 4);
        CheckShot("flanger-screen");
    });
    HoldClick(s, 400, 33);  // "Flange"
    s.Call([] {
        EXPECT_EQ(F()[FlangerBytes::kKind], 0);
        // 60 has to read 1.65 again after the 16.47 of the chorus, so the way back redraws the
        // readouts too.
        EXPECT_TRUE(UnitReadoutShows(234, 3, 28, FlangerDelayText(60, false)));
    });
    RunWith(s);
}

TEST_F(FlangerScreenTest, AForeignKindByteShowsTheChorusItSoundsAs) {
    // The renderer takes every non-zero kind as the chorus; so does the screen.
    F()[FlangerBytes::Delay1(1)] = 100;
    // 7 tells "not zero" from "equal to 1": a screen comparing with 1 would show the flange here.
    F()[FlangerBytes::kKind] = 7;
    Script s;
    s.WaitPasses(5).Call([] {
        EXPECT_EQ(GetPixel(419, 49), 4);  // the red bar behind "Chorus"
        EXPECT_TRUE(UnitReadoutShows(234, 1, 28, FlangerDelayText(100, true)));
    });
    HoldClick(s, 400, 33);  // "Flange" stores 0
    s.Call([] { EXPECT_EQ(F()[FlangerBytes::kKind], 0); });
    RunWith(s);
}

TEST_F(FlangerScreenTest, RightClicksGiveEachSlidersValue) {
    struct Case {
        int x, y;
        // Plain offsets instead of FlangerBytes names, so a shift in the layout fails here as
        // well.
        int byte;
        int value;
    } cases[] = {
        {300, UnitRow(3), 21, 44},   // "Delay 2": 44, not the default 45
        {200, UnitRow(2), 12, 0},    // "Delay 1"
        {420, UnitRow(5), 31, 64},   // "Rate"
        {550, UnitRow(8), 42, 0},    // "Phase"
        {50, UnitRow(1), 3, 0},      // unit depth
        {50, 50, 2, 127},            // "Original depth"
        {250, 225, 77, 0},           // "Env. depth"
        {480, 46, 181, 0},           // "Feedback"
    };
    for (const Case& c : cases) {
        ClearAllParams();
        // 99 differs from each expected value in the table, so a click that misses its slider
        // cannot pass.
        F()[c.byte] = 99;
        Script s;
        HoldClick(s, c.x, c.y, kRightButton);
        RunWith(s);
        EXPECT_EQ(F()[c.byte], static_cast<std::uint8_t>(c.value)) << "byte " << c.byte;
    }
}

TEST_F(FlangerScreenTest, DepthReadoutsAtTheEnds) {
    Script s;
    HoldClick(s, 20, UnitRow(2));  // the left end of unit 2: -128
    HoldClick(s, 68, UnitRow(3), kRightButton);
    s.Call([] {
        EXPECT_EQ(SignedByte(4), -128);
        EXPECT_TRUE(UnitReadoutShows(121, 2, 32, "-100%", 11));
        EXPECT_EQ(SignedByte(5), 0);
        const int y = UnitRow(3) - 5;
        // OFF is checked by colour alone: 10 must be there, and no pixel of 11, the colour of
        // "-100%" above, may be left in the readout.
        EXPECT_GT(PixelsOf(120, y, 153, y + 11, 10), 0) << "OFF in green";
        EXPECT_EQ(PixelsOf(120, y, 153, y + 11, 11), 0);
        EXPECT_EQ(GetPixel(68 - 1, UnitRow(3)), 2) << "the thumb of a zero depth";
    });
    RunWith(s);
}

TEST_F(FlangerScreenTest, KeysAndTitleBarSwitchTheEffectAndTheType) {
    // Both bytes start opposite to what the keys should make of them, so a key that does nothing
    // fails.
    F()[FlangerBytes::kOn] = 0;
    F()[FlangerBytes::kSineWave] = 1;
    Script s;
    s.WaitPasses(5).Key('f').WaitPasses(5).Call([] { EXPECT_EQ(F()[FlangerBytes::kOn], 1); });
    s.Key('t').WaitPasses(5).Call([] {
        EXPECT_EQ(F()[FlangerBytes::kSineWave], 0);
        EXPECT_GT(PixelsOf(146, 42, 244, 56, 10), 0);
    });
    // The title bar toggles the same byte as 'f', so this click has to undo the key.
    HoldClick(s, 200, 10);
    s.Call([] { EXPECT_EQ(F()[FlangerBytes::kOn], 0); });
    RunWith(s);
}

TEST_F(FlangerScreenTest, TheStartScreenMarksTheButtonExactlyWhenTheEnvelopeDepthIsNotZero) {
    struct Case {
        int x;  // where "Env. depth" is clicked
        bool marked;
    } cases[] = {{280, true}, {258, false}};
    for (const Case& c : cases) {
        ClearAllParams();
        // Starting from 40, the unmarked case passes only if the right click really clears the
        // depth.
        F()[FlangerBytes::kEnvelopeDepth] = 40;
        Script s;
        HoldClick(s, c.x, 225, c.marked ? kLeftButton : kRightButton);
        RunWith(s);
        EXPECT_EQ(F()[FlangerBytes::kEnvelopeDepth] != 0, c.marked);
        // The start screen needs a script and display of its own, run after the flanger screen has
        // returned; gParams carries the edited depth from one to the other.
        Script start;
        start.WaitPasses(5).Call([&] {
            EXPECT_EQ(PixelsOf(121, 443, 209, 456, 14) > 0, c.marked);  // the button's text is colour 11 while off
        });
        // The start screen is left with 'q' and then Enter, not with the Esc that RunWith adds.
        start.Key('q').WaitPasses(10).Key(kKeyEnter);
        ScriptedDisplay run(start);
        RunStartScreen();
    }
}

TEST_F(FlangerScreenTest, SwitchingTheFlangerOnChangesTheSoundAndOffAgainRestoresIt) {
    ShortInstrument();
    F()[FlangerBytes::kOn] = 0;
    ScratchDir dir;
    // The baseline goes through a file too, so the signature does not count as a changed byte
    // below.
    const InstrumentParams original = SavedImage(dir.Path("original.kvx"));
    Script s;
    HoldClick(s, 200, 10);
    RunWith(s);
    const InstrumentParams edited = SaveThroughDialog(dir.Path("on.kvx"));
    const auto changed = ChangedBytes(original, edited);
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_TRUE(OnlyInside(changed, edited, edited.FlangerParams));
    EXPECT_NE(RenderedFile(edited), RenderedFile(original));

    // The second run starts from the set as it was saved with the flanger on, so its click can
    // only switch it off.
    gParams = edited;
    Script off;
    HoldClick(off, 200, 10);
    RunWith(off);
    // The rendered bytes are compared, not the parameters: what counts is that the sound is the
    // same again.
    EXPECT_EQ(RenderedFile(SaveThroughDialog(dir.Path("off.kvx"))), RenderedFile(original));
}
