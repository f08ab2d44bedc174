// The resonance screen driven by scripted mouse and keys: the note's limits,
// the harmonic lines, the bars (intensity 0, beyond 5000 Hz), the depth row
// with its ">64" column, the readouts, and an edit that reaches the sound.
#include <gtest/gtest.h>

#include "global_effect_support.h"
#include "params/envelope.h"
#include "params/param_layout.h"
#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "screens/global/resonance_screen.h"
#include "screens/note_readouts.h"
#include "support/scratch_dir.h"
#include "ui/screen_probe.h"

namespace {

// Points into the live parameter set, so it shows what the screen has just written, also inside a
// scripted call, and stays valid when gParams is assigned as a whole.
std::uint8_t* R() { return gParams.ResonanceParams; }

void RunWith(Script& s) {
    // The way out is appended here, so the tests' scripts end with their last check and do not
    // leave by themselves.
    Leave(s);
    ScriptedDisplay run(s);
    ResonanceScreen();
    EXPECT_TRUE(run.Finished());
}

// A two-point curve from level a at 0 Hz to level b at 5000 Hz.
void SetCurve(int a, int b) {
    EnvelopeRef e = ResonanceEnvelope(gParams);
    e.SetPointCount(2);
    e.SetLevel(1, a);
    e.SetTime(1, 0);
    e.SetLevel(2, b);
    // Times 0 to 600 stand for 0 to 5000 Hz, 0.12 a Hz: 880 Hz lies at 105.6. The curve's box has
    // the same scale in pixels and starts at x = 20.
    e.SetTime(2, 600);
}

void SetNote(int note) {
    gParams.Note = static_cast<std::uint8_t>(note);
    // The frequency is a separate global derived from the note. Without this call the lines, bars
    // and readouts would still follow the previous note.
    UpdateNoteFrequency();
}

int BarTop(int i) {
    const int x = 8 * i + 306;
    // Bars stand on row 360 and are at most 132 high, so the search starts at 228. If the column
    // has no bar colour the result is 361, which matches no height.
    int y = 228;
    while (y <= 360 && GetPixel(x, y) != 11) ++y;
    return y;
}

class ResonanceScreenTest : public ScreenTest {};

}  // namespace

TEST_F(ResonanceScreenTest, ArrowKeysMoveTheNoteWithinItsLimits) {
    // Up and Down move by 12, Left and Right by 1, within 0..72. A step that would pass a limit is
    // dropped, not cut short: 60 goes up to 72, but 61 stays at 61. Insert takes 50 to 39.
    struct Case {
        int note;
        int scan;
        int expected;
    } cases[] = {
        {61, kScanUp, 61},   {60, kScanUp, 72},     {72, kScanRight, 72}, {71, kScanRight, 72},
        {11, kScanDown, 11}, {12, kScanDown, 0},    {0, kScanLeft, 0},    {5, kScanLeft, 4},
        {50, kScanInsert, 39},
    };
    for (const Case& c : cases) {
        ClearAllParams();
        SetNote(c.note);
        Script s;
        s.WaitPasses(5).ExtendedKey(c.scan).WaitPasses(5).Call([&] {
            // The expected text is built when the call runs, after the key, so it uses the new
            // frequency. Whether that frequency is the right one is checked after the run.
            EXPECT_TRUE(RegionShowsText(100, 30, 163, 43, 100, 30, NoteFrequencyText(gNoteFrequency) + " Hz", 10, 1))
                << "note " << c.note;
        });
        RunWith(s);
        EXPECT_EQ(gParams.Note, c.expected) << "note " << c.note << ", key " << c.scan;
        EXPECT_DOUBLE_EQ(gNoteFrequency, NoteToFrequency(c.expected));
    }
}

TEST_F(ResonanceScreenTest, OnlyHarmonicsBelow5000HzGetLines) {
    SetNote(64);  // 1108.73 Hz: the fifth harmonic lies above 5000 Hz
    // A curve at level 0 runs along the top of its box, away from row 120, where the lines are
    // counted.
    SetCurve(0, 0);
    Script s;
    s.WaitPasses(5).Call([] {
        std::vector<int> columns;
        for (int x = 20; x <= 620; ++x)
            if (GetPixel(x, 120) == 1) columns.push_back(x - 20);
        // Columns are the frequency times 0.12 without the fraction: 1108.73 Hz gives 133.05, and
        // its multiples 266, 399 and 532. The fifth would fall at 665, outside the 600 columns of
        // the box.
        EXPECT_EQ(columns, (std::vector<int>{133, 266, 399, 532}));
        EXPECT_EQ(HarmonicLineColumn(gNoteFrequency, 5), 665);
    });
    // A key that changes nothing leaves the lines; one that changes the note moves them.
    s.ExtendedKey(kScanLeft).WaitPasses(5).Call([] {
        // Left takes the note to 63, 1046.50 Hz. Its fifth harmonic, 5232.5 Hz, is still too high,
        // so there are again four lines, now at other columns.
        int lines = 0;
        for (int x = 20; x <= 620; ++x) lines += GetPixel(x, 120) == 1 ? 1 : 0;
        EXPECT_EQ(lines, 4);
        EXPECT_EQ(GetPixel(20 + HarmonicLineColumn(gNoteFrequency, 1), 120), 1);
        EXPECT_EQ(GetPixel(20 + 133, 120), 0) << "the old note's line is gone";
    });
    RunWith(s);
}

TEST_F(ResonanceScreenTest, TensAndFivesHaveTicks) {
    SetNote(12);  // 55 Hz: harmonic 10 at column 66
    SetCurve(0, 0);
    Script s;
    s.WaitPasses(5).Call([] {
        const int x10 = 20 + HarmonicLineColumn(gNoteFrequency, 10);
        // Ticks of the tens reach further out than those of the fives: to row 63 above and 187
        // below at least.
        EXPECT_EQ(GetPixel(x10, 63), 9);
        EXPECT_EQ(GetPixel(x10, 187), 9);
        // Harmonic 5 is 275 Hz, column 33. Its ticks end exactly at rows 68 and 180, so the next
        // row outwards is tested for being blank.
        const int x5 = 20 + HarmonicLineColumn(gNoteFrequency, 5);
        EXPECT_EQ(GetPixel(x5, 68), 9);
        EXPECT_EQ(GetPixel(x5, 67), 0);
        EXPECT_EQ(GetPixel(x5, 180), 9);
        EXPECT_EQ(GetPixel(x5, 181), 0);
        // Harmonic 3 is neither a five nor a ten and gets no tick.
        const int x3 = 20 + HarmonicLineColumn(gNoteFrequency, 3);
        EXPECT_EQ(GetPixel(x3, 70), 0);
    });
    RunWith(s);
}

TEST_F(ResonanceScreenTest, BarsFollowTheCurveTheIntensityAndTheLastLevelBeyond5000Hz) {
    SetNote(60);  // 880 Hz: harmonics 6 and up lie beyond 5000 Hz
    SetCurve(0, 200);
    struct Case {
        int intensity;
        int harmonic;
        int height;
    } cases[] = {
        {0, 1, 132},   {0, 20, 132},  {0, 6, 132},
        {255, 6, 28},  {255, 32, 28},  // 255 - 200 of 255 of 132
        {255, 1, 114},  // level 35.2 at 880 Hz: 220 of 255 of 132
        {128, 6, 80},   // half the way from 28.47 to full height
    };
    for (const Case& c : cases) {
        // Intensity blends between full height and the curve's height. At 128, harmonic 6 loses
        // 128/255 of the distance from 132 to 28.47, about 52, which leaves 80.
        R()[ResonanceBytes::kIntensity] = static_cast<std::uint8_t>(c.intensity);
        EXPECT_EQ(ResonanceBarHeight(gParams, gNoteFrequency, c.harmonic), c.height)
            << "intensity " << c.intensity << ", harmonic " << c.harmonic;
    }
    // Levels 68 to 70 give 68.5 at 1250 Hz: 255 - 68.5 rounds to the even 186,
    // a bar of 186 / 255 x 132 = 96.3.
    SetCurve(68, 70);
    R()[ResonanceBytes::kIntensity] = 255;
    EXPECT_EQ(ResonanceBarHeight(gParams, 1250.0, 1), 96);
    // The height depends on the harmonic's frequency, not its number: the second of 625 Hz is 1250
    // Hz again and must give the same bar.
    EXPECT_EQ(ResonanceBarHeight(gParams, 625.0, 2), 96);
    // The drawn bars are tested with the steep curve again. The intensity is still 255 from the
    // calculations above.
    SetCurve(0, 200);
    Script s;
    s.WaitPasses(5).Call([] {
        EXPECT_EQ(BarTop(6), 360 - 28);
        // The row just above the bar shows colour 1, so the bar ends exactly there.
        EXPECT_EQ(GetPixel(8 * 6 + 306, 360 - 29), 1);
    });
    HoldClick(s, 450, 47);  // intensity 0: every bar at full height
    s.Call([] {
        EXPECT_EQ(R()[ResonanceBytes::kIntensity], 0);
        for (int i = 1; i <= 32; ++i) EXPECT_EQ(BarTop(i), 228) << "bar " << i;
    });
    HoldClick(s, 460, 47, kRightButton);
    s.Call([] {
        EXPECT_EQ(R()[ResonanceBytes::kIntensity], 255);
        // The old height returns with the intensity, so the click to 0 did not touch the curve.
        EXPECT_EQ(BarTop(6), 360 - 28);
        CheckShot("resonance-screen");
    });
    RunWith(s);
}

TEST_F(ResonanceScreenTest, DepthRowEditsEachHarmonicAndTheColumnAbove64) {
    struct Case {
        int x, y;
        unsigned buttons;
        int byte;
        int value;
    } cases[] = {
        {595, 380, kLeftButton, 148, 0},    // ">64"
        {599, 444, kLeftButton, 148, 255},
        {595, 400, kRightButton, 148, 128},
        {10, 412, kLeftButton, 84, 128},    // harmonic 1, below column 23
        {24, 396, kLeftButton, 85, 64},     // harmonic 2 from column 23 on
        {34, 444, kLeftButton, 86, 255},
    };
    for (const Case& c : cases) {
        ClearAllParams();
        // The start value 7 is none of the expected ones, so a click that missed its column would
        // be noticed.
        R()[c.byte] = 7;
        Script s;
        HoldClick(s, c.x, c.y, c.buttons);
        RunWith(s);
        EXPECT_EQ(R()[c.byte], c.value) << c.x << "," << c.y;
        // Bytes 84 to 147 belong to harmonics 1 to 64 and byte 148 to ">64", which makes that
        // column number 64.
        const int n = c.byte - 84;
        // The row spans 64 pixels for 0..255. A left click at y = 396 is 16 down and gives 64,
        // whose marker is again at 16. The right button stores 128 wherever it is pressed, so its
        // marker is at 412 and not at the 400 clicked.
        const int b = c.value * 64 / 255;
        EXPECT_EQ(GetPixel(9 * n + 17, 380 + b), 10) << "marker of column " << n;
    }
}

TEST_F(ResonanceScreenTest, HarmonicNumbersAboveTheCutOffAreDimmed) {
    gSettings.SampleRate = 44100;
    SetNote(60);  // cut-off at harmonic 25
    // Half of 44100 is 22050, and 22050 / 880 = 25.06. The test stops here if this fails, because
    // the columns below are chosen around harmonic 25.
    ASSERT_EQ(NyquistHarmonic(44100, gNoteFrequency), 25);
    Script s;
    s.WaitPasses(5).Call([] {
        EXPECT_TRUE(AllInkIs(9 * 24 + 18, 446, 9 * 24 + 24, 462, 11)) << "harmonic 25";
        EXPECT_TRUE(AllInkIs(9 * 25 + 18, 446, 9 * 25 + 24, 462, 3)) << "harmonic 26";
        EXPECT_TRUE(AllInkIs(592, 446, 604, 454, 3)) << ">64";
        EXPECT_TRUE(RegionShowsText(200, 30, 270, 43, 200, 30, "(CutOff = 25)", 3));
    });
    RunWith(s);
    // Note 0 is 27.5 Hz, so more than 800 harmonics fit below half the rate. The ">64" label is
    // then lit like the numbers.
    SetNote(0);
    Script low;
    low.WaitPasses(5).Call([] {
        EXPECT_TRUE(AllInkIs(592, 446, 604, 454, 11));
        EXPECT_TRUE(RegionShowsText(200, 30, 270, 43, 200, 30, "(CutOff > 64)", 3));
    });
    RunWith(low);
}

// ">64" is written at (592, 446), 13 columns left of the frame at x = 605:
// its "4" ends a blank column before the frame instead of running into it.
TEST_F(ResonanceScreenTest, TheAbove64LabelEndsAColumnInsideItsFrame) {
    Script s;
    s.WaitPasses(5).Call([] {
        // The search area stops at 604, just before the frame, so the frame's own ink cannot count
        // as the label's. A right edge of 603 leaves column 604 blank.
        const Ink label = InkIn(590, 446, 604, 454);
        EXPECT_EQ(label.left, 592);
        EXPECT_EQ(label.right, 603);
        for (int y = 446; y <= 454; ++y) EXPECT_EQ(GetPixel(605, y), 9) << "frame at row " << y;
    });
    RunWith(s);
}

TEST(ResonanceReadouts, Texts) {
    // The curve texts take screen coordinates: x = 95 is 75 columns into the box, 75 / 600 x 5000
    // = 625 Hz, and y = 124 is halfway between 60 (100 %) and 188 (0 %).
    struct Case {
        std::string shown, expected;
    } cases[] = {
        {NoteFrequencyText(261.63), " 261.63"}, {NoteFrequencyText(98.0), "  98.00"},
        {NoteFrequencyText(1046.5), " 1046.50"}, {NoteFrequencyText(27.5), "  27.50"},
        {CutOffText(7), "(CutOff =  7)"},       {CutOffText(42), "(CutOff = 42)"},
        {CutOffText(64), "(CutOff = 64)"},      {CutOffText(65), "(CutOff > 64)"},
        {CurveFrequencyText(20), "  0 Hz"},     {CurveFrequencyText(95), "625 Hz"},
        {CurveFrequencyText(320), " 2.5 KHz"},  {CurveFrequencyText(620), " 5.0 KHz"},
        {CurveLevelText(60), "100 %"},          {CurveLevelText(124), " 50 %"},
        {CurveLevelText(188), "  0 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST_F(ResonanceScreenTest, PointerReadoutShowsWhileInsideTheBoxAndIsClearedOnLeaving) {
    SetCurve(0, 0);
    Script s;
    s.MoveTo(320, 124).WaitPasses(kHoldPasses).Call([] {
        EXPECT_TRUE(RegionShowsText(160, 191, 203, 205, 160, 192, CurveFrequencyText(320), 11));
        EXPECT_TRUE(RegionShowsText(204, 191, 235, 205, 205, 192, CurveLevelText(124), 11));
    });
    // Row 300 is below the box, so both readout fields must be blank again.
    s.MoveTo(320, 300).WaitPasses(kHoldPasses).Call([] { EXPECT_TRUE(InkIn(160, 191, 235, 205).Empty()); });
    RunWith(s);
}

TEST_F(ResonanceScreenTest, VoiceGridAndTransformMarks) {
    gParams.TransformType[0] = 1;
    gParams.TransformType[1] = 2;
    // The mark must appear even on a voice that takes no part in the resonance.
    R()[ResonanceBytes::VoiceFlag(2)] = 0;  // voice 2 without resonance
    Script s;
    s.WaitPasses(5).Call([] {
        const int x1 = CellOriginX(kSmallVoiceCells, 1) + 18, y1 = CellOriginY(kSmallVoiceCells, 1) - 12;
        EXPECT_GT(PixelsOf(x1, y1, x1 + 16, y1 + 10, 12), 0);
        const int x2 = CellOriginX(kSmallVoiceCells, 2) + 18, y2 = CellOriginY(kSmallVoiceCells, 2) - 12;
        EXPECT_GT(PixelsOf(x2, y2, x2 + 16, y2 + 10, 8), 0);
        const int x3 = CellOriginX(kSmallVoiceCells, 3) + 18, y3 = CellOriginY(kSmallVoiceCells, 3) - 12;
        EXPECT_TRUE(InkIn(x3 + 6, y3, x3 + 16, y3 + 10).Empty());
    });
    DragOverCells(s, kSmallVoiceCells, {3, 4, 5});
    s.Call([] { EXPECT_GT(PixelsOf(CellOriginX(kSmallVoiceCells, 3), 240, CellOriginX(kSmallVoiceCells, 3) + 28, 254, 1), 0); });
    RunWith(s);
    // The flags start at 1, and the drag clears those of the three cells it crosses. Voice 6, next
    // to them, shows that it goes no further.
    for (int v = 3; v <= 5; ++v) EXPECT_EQ(R()[ResonanceBytes::VoiceFlag(v)], 0) << v;
    EXPECT_EQ(R()[ResonanceBytes::VoiceFlag(6)], 1);
}

TEST_F(ResonanceScreenTest, SwitchAndItsKey) {
    Script s;
    // The key and the switch act on one flag: the key turns it on, and the click that follows
    // turns it off again.
    s.WaitPasses(5).Key('r').WaitPasses(5).Call([] { EXPECT_EQ(R()[ResonanceBytes::kOn], 1); });
    HoldClick(s, 200, 10);
    s.Call([] { EXPECT_EQ(R()[ResonanceBytes::kOn], 0); });
    RunWith(s);
}

TEST_F(ResonanceScreenTest, AnEditedCurveChangesTheSoundAndSwitchingItOffRestoresIt) {
    ShortInstrument();
    ScratchDir dir;
    // Taken before the edit, as the basis for both comparisons: which bytes changed and how the
    // sound changed.
    const InstrumentParams original = SavedImage(dir.Path("original.kvx"));
    Script s;
    HoldClick(s, 200, 10);   // on
    HoldClick(s, 52, 180);   // a deep point near 270 Hz, on the first harmonic
    RunWith(s);
    const InstrumentParams edited = SaveThroughDialog(dir.Path("edited.kvx"));
    const auto changed = ChangedBytes(original, edited);
    EXPECT_FALSE(changed.empty());
    EXPECT_TRUE(OnlyInside(changed, edited, edited.ResonanceParams));
    // The click adds one point to the two that are there at the start.
    EXPECT_EQ(ResonanceEnvelope(edited).PointCount(), 3);
    EXPECT_NE(RenderedFile(edited), RenderedFile(original));

    gParams = edited;
    Script off;
    off.WaitPasses(5).Key('R');
    RunWith(off);
    // Only the switch was turned off and the edited curve is still stored, so equal sound shows
    // that the curve has no effect while the switch is off.
    EXPECT_EQ(RenderedFile(SaveThroughDialog(dir.Path("off.kvx"))), RenderedFile(original));
}

TEST_F(ResonanceScreenTest, DraggingACurvePointRefreshesTheReadoutAndTheBarsAsItGoes) {
    SetNote(39);
    SetCurve(0, 0);
    Script s;
    s.MoveTo(320, 100).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    s.MoveTo(330, 150).WaitPasses(kHoldPasses).Call([] {
        // The button is still down. The press added one point and the move carried it along; a
        // point added on each move would give more than three.
        EXPECT_EQ(ResonanceEnvelope(gParams).PointCount(), 3);
        EXPECT_TRUE(RegionShowsText(160, 191, 203, 205, 160, 192, CurveFrequencyText(330), 11));
        EXPECT_TRUE(RegionShowsText(204, 191, 235, 205, 205, 192, CurveLevelText(150), 11));
        for (int i = 1; i <= 32; ++i)
            EXPECT_EQ(BarTop(i), 360 - ResonanceBarHeight(gParams, gNoteFrequency, i)) << "bar " << i;
        // Harmonic 10 of note 39 is about 2616 Hz, close to the dragged point at 2583 Hz. Its bar
        // must be shorter than full height, or the loop above could pass with an unchanged curve.
        EXPECT_LT(ResonanceBarHeight(gParams, gNoteFrequency, 10), 132);
    });
    s.Release().WaitPasses(kHoldPasses);
    RunWith(s);
}
