// The voices parameters screen driven by scripted presses and keys: the
// readouts of both scale modes, the slider mappings and right-button
// defaults, the note keys and their limits, the 32-voice dead zones between
// rows, and the equal-frequency search.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/note_readouts.h"
#include "screens/setup/voices_params_screen.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/screen_probe.h"

namespace {

// Runs the voices parameters screen under a script and checks both the stored parameters and the
// pixels it leaves behind. Rows are 23 lines apart with 16 voices and 11 with 32, and the tests
// aim their presses relative to a row's line so that they fit either layout. Text is checked by
// drawing the expected text over the same place and comparing the pixels, which works after the
// screen has returned because its picture stays on the display.
int RowLine(int v) { return VoiceLimit(gParams) == 32 ? 65 + 11 * (v - 1) : 65 + 23 * (v - 1); }

void RunVoicesParams(Script& s) {
    // Appends to the caller's own script, so a script is good for one run.
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    VoicesParamsScreen();
    EXPECT_TRUE(run.Finished());
}

void PressOnVoicesParams(int x, int y, unsigned buttons = kLeftButton) {
    Script s;
    HoldClick(s, x, y, buttons);
    RunVoicesParams(s);
}

// The pixels of a region.
std::vector<int> Region(int x1, int y1, int x2, int y2) {
    std::vector<int> r;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) r.push_back(GetPixel(x, y));
    return r;
}

// Whether voice v's readout on the screen is the text, in the colour.
bool ShowsReadout(int v, const std::string& text, int colour) {
    const int y = RowLine(v);
    const std::vector<int> shown = Region(323, y - 5, 448, y + 5);
    // The box is cleared first, so that leftovers of a longer text count as a difference.
    // Afterwards the expected text stays on the screen, even when the check has failed.
    FillBox(323, y - 5, 448, y + 5, 0);
    SmallText(325, y - 5, text, colour);
    return Region(323, y - 5, 448, y + 5) == shown;
}

// The colour of the first non-black pixel of voice v's number.
int ColourOfInk(int v) {
    // Scans row by row and gives 0 for an empty box, the same as black.
    for (int y = RowLine(v) - 5; y <= RowLine(v) + 5; ++y)
        for (int x = 15; x <= 35; ++x)
            if (GetPixel(x, y) != 0) return GetPixel(x, y);
    return 0;
}

class VoicesParamsTest : public ScreenTest {};

}  // namespace

TEST(VoiceFrequencyReadout, GivesTheFrequencyAndTheOffsetInTheScaleOfTheMode) {
    ClearAllParams();
    struct Case {
        int mode, note, detune;
        // Note 48 is 440 Hz. The full detune is 2 % in mode 1, 440 x 1.02 = 448.80, and 5 Hz in
        // mode 0; 16384 is half of it, so 261.63 becomes 264.13.
        const char* text;
    } cases[] = {
        {1, 48, 32767, "448.80 Hz (+2.00 %)"}, {0, 48, 32767, "445.00 Hz (+5.00 Hz)"},
        {1, 48, -32768, "431.20 Hz (-2.00 %)"}, {0, 48, -32768, "435.00 Hz (-5.00 Hz)"},
        {1, 39, 0, "261.63 Hz (+0.00 %)"},     {0, 39, 16384, "264.13 Hz (+2.50 Hz)"},
    };
    for (const Case& c : cases) {
        gParams.FreqScaleMode = static_cast<std::uint8_t>(c.mode);
        EXPECT_EQ(VoiceFrequencyReadout(gParams, c.detune, NoteToFrequency(c.note)), c.text);
    }
}

TEST(VoiceFrequencyReadout, CutOffShowsTheHarmonicLimitUpTo64) {
    EXPECT_EQ(CutOffText(7), "(CutOff =  7)");
    EXPECT_EQ(CutOffText(64), "(CutOff = 64)");
    EXPECT_EQ(CutOffText(65), "(CutOff > 64)");
}

TEST_F(VoicesParamsTest, TheReadoutFollowsTheScaleModeKey) {
    gParams.Note = 48;
    UpdateNoteFrequency();
    MakeSounding(2);
    gParams.VoiceDetune[1] = 32767;
    Script s;
    s.WaitPasses(kHoldPasses).Call([] { EXPECT_TRUE(ShowsReadout(2, "448.80 Hz (+2.00 %)", 11)); });
    s.Key('p').WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(gParams.FreqScaleMode, 0);
        EXPECT_TRUE(ShowsReadout(2, "445.00 Hz (+5.00 Hz)", 11));
        EXPECT_TRUE(ShowsReadout(3, "440.00 Hz (+0.00 Hz)", 3)) << "an empty voice in colour 3";
    });
    RunVoicesParams(s);
    CheckShot("voices-params-16");
}

TEST_F(VoicesParamsTest, EachVoiceNumberIsWrittenTwiceOnePixelApart) {
    MakeSounding(1);
    MakeSounding(12);
    Script s;
    s.WaitPasses(kHoldPasses).Call([] {
        for (const auto& [v, colour] : {std::pair{1, 11}, std::pair{2, 3}, std::pair{12, 11}}) {
            const int y = RowLine(v);
            const std::vector<int> shown = Region(12, y - 6, 38, y + 6);
            FillBox(12, y - 6, 38, y + 6, 0);
            // The test draws with the text style in force, so it has to select the font itself
            // before the digits can match.
            SetTextStyle(SmallFont, HorizDir, 4);
            DrawNumber3(15, y - 5, v, colour);
            DrawNumber3(16, y - 5, v, colour);
            EXPECT_TRUE(Region(12, y - 6, 38, y + 6) == shown) << "voice " << v;
        }
    });
    RunVoicesParams(s);
}

TEST_F(VoicesParamsTest, AFrequencyPressSetsTheDetuneFromItsColumn) {
    // The slider covers columns 40 to 319 with 0 at 180, and the detune is (x - 180) x 32768 /
    // 140: 181 gives 234, and 319 gives 32534, the highest a press can reach. The start value 777
    // shows whether a press was taken at all.
    struct Case {
        int x;
        unsigned buttons;
        int detune;
    } cases[] = {
        {40, kLeftButton, -32768}, {319, kLeftButton, 32534}, {180, kLeftButton, 0},
        {181, kLeftButton, 234},   {250, kRightButton, 0},    {320, kLeftButton, 777},  // right of the slider
    };
    for (const Case& c : cases) {
        gParams.VoiceDetune[4] = 777;
        PressOnVoicesParams(c.x, RowLine(5) + 6, c.buttons);
        EXPECT_EQ(gParams.VoiceDetune[4], c.detune) << c.x;
        EXPECT_EQ(gParams.VoiceDetune[3], 0);
        EXPECT_EQ(gParams.VoiceDetune[5], 0);
    }
    // Relies on the last case, whose press misses the slider and leaves 777 in place.
    EXPECT_TRUE(ShowsReadout(5, VoiceFrequencyReadout(gParams, 777, gNoteFrequency), 3));
}

TEST_F(VoicesParamsTest, ARightPressSetsTheVoiceToTheNoteFrequency) {
    MakeSounding(1);
    gParams.VoiceDetune[0] = -9000;
    PressOnVoicesParams(100, RowLine(1), kRightButton);
    EXPECT_EQ(gParams.VoiceDetune[0], 0);
    EXPECT_DOUBLE_EQ(VoiceFrequency(gParams, gParams.VoiceDetune[0], gNoteFrequency), gNoteFrequency);
    EXPECT_TRUE(ShowsReadout(1, "261.63 Hz (+0.00 %)", 11));
    EXPECT_EQ(GetPixel(179, RowLine(1) - 7), 10) << "the knob in the middle";
}

TEST_F(VoicesParamsTest, AVolumePressSetsTheVolumeAndTheRightButtonEitherEnd) {
    // The volume is (x - 550) x 128 / 70, so 551 gives 1.83, stored as 2, and the last column 619
    // gives 126. The right button goes to the end on its side of the middle, and column 550 itself
    // counts as left.
    struct Case {
        int x;
        unsigned buttons;
        int volume;
    } cases[] = {
        {480, kLeftButton, -128}, {619, kLeftButton, 126},  {550, kLeftButton, 0},     {551, kLeftButton, 2},
        {551, kRightButton, 126}, {550, kRightButton, -128}, {619, kRightButton, 126}, {480, kRightButton, -128},
    };
    for (const Case& c : cases) {
        gParams.VoiceVolume[2] = 50;
        PressOnVoicesParams(c.x, RowLine(3) - 7, c.buttons);
        EXPECT_EQ(gParams.VoiceVolume[2], c.volume) << c.x << " " << c.buttons;
    }
}

TEST_F(VoicesParamsTest, With32VoicesPressesBetweenTheKnobZonesChangeNoVolume) {
    SetVoiceGrid(true);
    // The zone is the 7 rows around a line, which leaves 4 dead rows before the next one. The
    // outermost steps, -7 and 7, are 4 rows from the lines of voices 9 and 11, so the neighbours
    // must not react either.
    for (int dy = -7; dy <= 7; ++dy) {
        for (int v = 0; v < kMaxVoices; ++v) gParams.VoiceVolume[v] = 50;
        PressOnVoicesParams(600, RowLine(10) + dy);
        const bool inZone = dy >= -3 && dy <= 3;
        for (int v = 1; v <= kMaxVoices; ++v) {
            const bool pressed = v == 10 && inZone;
            EXPECT_EQ(gParams.VoiceVolume[v - 1], pressed ? 91 : 50) << "voice " << v << " dy " << dy;
        }
    }
}

TEST_F(VoicesParamsTest, With32VoicesAFrequencyPressTakesTheRowOfItsBand) {
    SetVoiceGrid(true);
    struct Case {
        int dy;  // from voice 10's line
        int voice;
    } cases[] = {{-6, 10}, {4, 10}, {5, 11}, {-7, 9}};
    for (const Case& c : cases) {
        for (int v = 0; v < kMaxVoices; ++v) gParams.VoiceDetune[v] = 0;
        PressOnVoicesParams(300, RowLine(10) + c.dy);
        EXPECT_NE(gParams.VoiceDetune[c.voice - 1], 0) << c.dy;
    }
}

TEST_F(VoicesParamsTest, TheNoteKeysStopAtTheirLimits) {
    struct Case {
        // The range is 0 to 72. An octave step that would leave it is refused, not cut short: 61
        // stays 61, while 60 goes to 72. Insert returns to note 39.
        int note, scan, after;
    } cases[] = {
        {61, kScanUp, 61},   {60, kScanUp, 72},     {72, kScanRight, 72}, {71, kScanRight, 72},
        {0, kScanLeft, 0},   {1, kScanLeft, 0},     {11, kScanDown, 11},  {12, kScanDown, 0},
        {70, kScanInsert, 39},
    };
    for (const Case& c : cases) {
        gParams.Note = static_cast<std::uint8_t>(c.note);
        // The frequency is kept apart from the note and has to be brought up to date by hand after
        // writing it.
        UpdateNoteFrequency();
        Script s;
        s.WaitPasses(kHoldPasses).ExtendedKey(c.scan).WaitPasses(kHoldPasses);
        RunVoicesParams(s);
        EXPECT_EQ(gParams.Note, c.after) << c.note << " " << c.scan;
        EXPECT_DOUBLE_EQ(gNoteFrequency, NoteToFrequency(c.after));
    }
    // The last case ended on note 39, hence 261.63 Hz.
    EXPECT_TRUE(ShowsReadout(1, "261.63 Hz (+0.00 %)", 11)) << "the readouts follow the note";
}

TEST_F(VoicesParamsTest, FlatsKeyRenamesTheNote) {
    gParams.Note = 40;  // C#4 / Db4
    UpdateNoteFrequency();
    gSettings.UseFlats = 1;
    Script s;
    s.WaitPasses(kHoldPasses).Key('b').WaitPasses(kHoldPasses);
    RunVoicesParams(s);
    EXPECT_EQ(gSettings.UseFlats, 0);
    const int y = RowLine(16) + 10;
    const std::vector<int> shown = Region(130, y, 160, y + 10);
    FillBox(130, y, 160, y + 10, 0);
    SmallText(130, y, NoteText(40, false), 11);
    EXPECT_EQ(Region(130, y, 160, y + 10), shown);
    // Puts the setting back to 1; the checks above do not stop the test, so this runs even when
    // one fails.
    gSettings.UseFlats = 1;
}

TEST_F(VoicesParamsTest, FindBlinksTheFirstTwoSoundingVoicesOfEqualDetune) {
    std::fill(std::begin(gParams.Harmonics[0]), std::end(gParams.Harmonics[0]), 0);  // the default voice 1
    MakeSounding(3);
    MakeSounding(4);
    MakeSounding(5);
    // Voice 4 keeps detune 0, the same as the empty voices 1 and 2, so a search that counted empty
    // voices would pick the wrong pair.
    gParams.VoiceDetune[2] = 100;
    gParams.VoiceDetune[4] = 100;  // voices 1 and 2 are empty, with equal detunes
    std::set<int> seen[6];         // the colours of each voice's number over time
    Script s;
    s.WaitPasses(kHoldPasses).Key('f');
    for (int i = 0; i < 20; ++i) {
        // Sampled on each pass, because a blink shows as colour 12 at one moment and as nothing at
        // another.
        s.WaitPasses(1).Call([&] {
            for (int v = 1; v <= 5; ++v) {
                const Ink ink = InkIn(15, RowLine(v) - 5, 35, RowLine(v) + 5);
                seen[v].insert(ink.Empty() ? 0 : ColourOfInk(v));
            }
        });
    }
    RunVoicesParams(s);
    EXPECT_TRUE(seen[3].count(12) && seen[3].count(0)) << "voice 3 blinks";
    EXPECT_TRUE(seen[5].count(12) && seen[5].count(0)) << "voice 5 blinks";
    EXPECT_EQ(seen[4], std::set<int>{11});
    EXPECT_EQ(seen[1], std::set<int>{3});
    EXPECT_TRUE(AllInkIs(15, RowLine(3) - 5, 35, RowLine(3) + 5, 11)) << "in colour 11 afterwards";
    EXPECT_TRUE(AllInkIs(15, RowLine(5) - 5, 35, RowLine(5) + 5, 11));
}

TEST_F(VoicesParamsTest, ThirtyTwoVoicesFitTheScreen) {
    SetVoiceGrid(true);
    MakeSounding(32);
    gParams.VoiceDetune[31] = -20000;
    gParams.VoiceVolume[31] = -60;
    Script s;
    s.WaitPasses(kHoldPasses);
    RunVoicesParams(s);
    const int bottom = RowLine(32);
    EXPECT_EQ(bottom, 406);
    EXPECT_EQ(GetPixel(10, bottom + 30), 9);
    EXPECT_EQ(GetPixel(630, bottom + 30), 9);
    // -20000 x 140 / 32768 is -85 columns from the middle, and the knob is looked for one column
    // further left. Likewise -60 x 70 / 128 is -33, which is 37 columns from the left end of the
    // volume slider.
    EXPECT_EQ(GetPixel(40 + 140 - 85 - 1, bottom - 3), 10) << "the knob of -20000";
    EXPECT_EQ(GetPixel(480 + 37 - 1, bottom + 3), 10) << "the knob of -60";
    CheckShot("voices-params-32");
}
