// The make-instrument screen driven by scripted mouse and keys: its panels
// and readouts, the sliders' defaults, the piano's selection, the keys, and
// the build of one or several keys with the recovery copies and the SFZ file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/preview.h"
#include "params/param_file.h"
#include "params/param_layout.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/paths.h"
#include "screen_test_support.h"
#include "screens/global/global_modulation_panels.h"
#include "screens/global/instrument_build.h"
#include "screens/global/make_instrument_readouts.h"
#include "screens/global/make_instrument_screen.h"
#include "support/scratch_dir.h"
#include "ui/piano_keyboard.h"
#include "ui/screen_probe.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeyRow = 445;  // the lower band of the piano

// The middle of white key k's lower band.
int WhiteKeyX(int k) { return 10 + 8 * WhiteKeyOrdinal(k) + 4; }

Script& ClickKey(Script& s, int k, unsigned buttons = kLeftButton) { return HoldClick(s, WhiteKeyX(k), kKeyRow, buttons); }

Script& Leave(Script& s) { return s.WaitPasses(kHoldPasses).Key(kKeyEsc); }

// Enter, the name typed into the prompt, Enter again.
Script& BuildAs(Script& s, const std::string& name) {
    // A build that succeeds also ends the screen, so scripts finishing with this add no Leave.
    // After a failed build the screen stays open and another key or try has to follow.
    return s.WaitPasses(kHoldPasses).Key(kKeyEnter).WaitPasses(kHoldPasses).Text(name).Key(kKeyEnter);
}

void RunScript(Script& s) {
    ScriptedDisplay run(s);
    MakeInstrumentScreen();
    EXPECT_TRUE(run.Finished());
}

std::string ReadText(const std::string& path) {
    // A file that cannot be opened yields an empty string, so a search for an expected SFZ line
    // fails and prints nothing but the empty text.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The topmost row of colour 10 in a column of the envelope curve.
int CurveTop(int x) {
    for (int y = 40; y <= 110; ++y)
        if (GetPixel(x, y) == 10) return y;
    // No expected row is negative, so a column without the curve fails the comparison.
    return -1;
}

// Both corners are included. The tests use it where a text's colour matters and its exact pixels
// do not.
int Count(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == colour ? 1 : 0;
    return n;
}

}  // namespace

class MakeInstrumentScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Settings are global and the tests change them, so they are copied before the first
        // change and put back in TearDown.
        savedSettings = gSettings;
        MakeSounding(1);
        // The length also sets how many passes a build takes, which the test of the cancelled run
        // relies on.
        gParams.SoundLength = 609;  // 40 blocks at 44100 Hz
        gSettings.WavOutput = 1;
        // The rate is held twice, as an index and in Hz, and both are set together to keep them in
        // step.
        gSettings.SampleRateIndex = 5;
        gSettings.SampleRate = 44100;
        gSettings.ConstDuration = 0;
        UpdateNoteFrequency();
        // Without this, a copy left by an earlier test would satisfy or break the checks on
        // whether a copy exists.
        RemoveFile(RecoveryCopyPath());  // the home directory is shared by the tests of a run
        RemoveFile(OlderRecoveryCopyPath());
    }

    void TearDown() override {
        gSettings = savedSettings;
        ScreenTest::TearDown();
    }

    Settings savedSettings;
    // Each test builds into its own directory, so an empty one proves that nothing was written.
    ScratchDir dir;
};

TEST_F(MakeInstrumentScreenTest, OpensWithEveryPanelAndTheCurrentNoteSelected) {
    // These three settings give the panels something to show: the flanger's "*", the lit
    // "Resonance" button and a glissando that ends inside its chart.
    gParams.FlangerParams[FlangerBytes::kEnvelopeDepth] = 10;
    gParams.ResonanceParams[ResonanceBytes::kOn] = 1;
    gParams.GlobalGlissando[GlissandoBytes::kDuration] = 64;
    Script s;
    s.WaitPasses(kHoldPasses).Call([] {
        CheckShot("make-instrument-one-key");
        EXPECT_EQ(GetPixel(9, 60), 9);      // envelope frame
        EXPECT_EQ(GetPixel(279, 60), 9);    // glissando frame
        EXPECT_EQ(GetPixel(503, 60), 9);    // vibrato frame
        EXPECT_EQ(GetPixel(550, 150), 9);   // tremolo frame
        EXPECT_EQ(GetPixel(330, 50), 1);    // glissando grid
        EXPECT_EQ(GetPixel(300, 99), 11);   // the flat curve on the centre line, within the duration
        EXPECT_EQ(GetPixel(470, 99), 3);    // and after it
        EXPECT_EQ(GetPixel(10, 240), 9);    // voices chart
        EXPECT_EQ(GetPixel(138, 317), 9);   // "Make Instr."
        EXPECT_EQ(GetPixel(238, 240), 9);   // " Preview"
        EXPECT_GT(Count(140, 240, 228, 253, 14), 0);  // "Resonance - On" in 14
        EXPECT_EQ(Count(140, 257, 228, 270, 14), 0);  // "Smooth/LPF- Off" in 11
        EXPECT_GT(Count(160, 274, 228, 287, 14), 0);  // the flanger's "*"
        EXPECT_EQ(GetPixel(215, 220), 1);   // the sound length's blue bar
        EXPECT_EQ(GetPixel(12, 368), 9);    // one key: the note framed in blue
        EXPECT_EQ(GetPixel(20, 371), 4);    // the note's red bar
        // Note numbers run three above key numbers, as key 12 is note 15, so note 39 is key 36. It
        // is selected before any click because it is the current note.
        const int c4 = WhiteKeyX(PianoKeyOfNote(39));
        EXPECT_EQ(GetPixel(c4, 450), 4);    // C-4 selected
        EXPECT_GT(Count(184, 370, 222, 380, 8), 0);   // "Rel. to:" off
    });
    Leave(s);
    RunScript(s);
}

TEST_F(MakeInstrumentScreenTest, RightClicksResetTheEnvelopeSliders) {
    // Attack and decay start away from zero so that their reset can be seen.
    gParams.GlobalAttack = 30000;
    gParams.GlobalDecay = 20000;
    Script s;
    HoldClick(s, 100, 185, kRightButton);
    HoldClick(s, 100, 160, kRightButton);
    HoldClick(s, 100, 135, kRightButton);
    s.Call([] {
        // The attack depth's right-click value is 65274 and not zero, unlike the other two
        // sliders.
        EXPECT_EQ(gParams.GlobalAttackDepth, 65274);
        EXPECT_EQ(gParams.GlobalAttack, 0);
        EXPECT_EQ(gParams.GlobalDecay, 0);
        EXPECT_EQ(GetPixel(10, 135), 2);          // the decay's thumb at 0, off
        EXPECT_GT(Count(42, 115, 70, 125, 3), 0);  // its "(off)"
    });
    HoldClick(s, 110, 160);  // the left button sets the value under the pointer
    // The track starts at x = 10 and is 250 wide, so x = 110 is 100 steps in: 100 / 250 * 65536 =
    // 26214.4, stored as 26214.
    s.Call([] { EXPECT_EQ(gParams.GlobalAttack, std::lround(100 / 250.0 * 65536)); });
    Leave(s);
    RunScript(s);
}

TEST_F(MakeInstrumentScreenTest, GlissandoAmountZeroShowsOffAndAFlatCurve) {
    Script s;
    HoldClick(s, 495, 50);
    s.Call([] {
        // The click at y = 50 lies 49 rows above the centre line at 99: 49 / 120 * 256 = 104.5,
        // stored as 105. The byte is read as signed because amounts below the centre are negative.
        EXPECT_EQ(static_cast<std::int8_t>(gParams.GlobalGlissando[GlissandoBytes::kAmount]), std::lround((60 - 11) / 120.0 * 256));
        EXPECT_EQ(Count(405, 27, 430, 37, 3), 0);
        EXPECT_GT(Count(281, 40, 479, 98, 11), 0);  // the curve rises above the centre
    });
    HoldClick(s, 495, 120, kRightButton);
    s.Call([] {
        EXPECT_EQ(gParams.GlobalGlissando[GlissandoBytes::kAmount], 0);
        EXPECT_GT(Count(405, 27, 430, 37, 3), 0);  // "(off)"
        // No curve pixel may lie above or below the centre line, neither in 11, used within the
        // duration, nor in 3, used after it.
        EXPECT_EQ(Count(280, 40, 480, 98, 11) + Count(280, 100, 480, 158, 11), 0);
        EXPECT_EQ(Count(280, 40, 480, 98, 3) + Count(280, 100, 480, 158, 3), 0);
        // Columns 280 to 480 make 201 pixels, so the line has no gap where its colour changes.
        EXPECT_EQ(Count(280, 99, 480, 99, 11) + Count(280, 99, 480, 99, 3), 201);
    });
    Leave(s);
    RunScript(s);
}

TEST_F(MakeInstrumentScreenTest, DependsOnFreqScalesTheDecaySlopeByTheNoteOver262Hz) {
    gParams.GlobalDecay = 12000;
    gParams.DecayDependsOnFreq = 0;
    gParams.Note = 51;  // C-5, 523.25 Hz
    const auto top = [](double k, int q) {
        // q is the distance from the chart's left edge at x = 10 and k multiplies the slope. With
        // k = 1 and q = 125 the exponent is -0.5 * 1.977, env is 0.372 and the curve stands 11
        // rows above 75, at 64.
        const double env = std::exp(-(q / 250.0) * (std::exp(12000 / 11000.0) - 1) * k);
        return 75 - static_cast<int>(std::nearbyint(env * 30));
    };
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] {
        for (const int q : {50, 125, 250}) EXPECT_EQ(CurveTop(q + 10), top(1, q)) << q;
    });
    s.Key('d').WaitPasses(kHoldPasses).Call([&] {
        EXPECT_EQ(gParams.DecayDependsOnFreq, 1);
        // C-5 gives 523.25 / 262 = 1.997, so the decay runs about twice as fast: the curve at q =
        // 125 now reaches row 71, where it was at q = 250 before.
        const double k = NoteToFrequency(51) / 262.0;
        for (const int q : {50, 125, 250}) EXPECT_EQ(CurveTop(q + 10), top(k, q)) << q;
        EXPECT_GT(Count(74, 115, 160, 125, 11), 0);  // "Depends on freq." lit
    });
    s.Key('c').Key('r').WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(gSettings.ConstDuration, 1);
        EXPECT_EQ(gParams.RelativeTo[RelativeToBytes::kOn], 1);
        EXPECT_GT(Count(90, 198, 180, 208, 11), 0);   // "(Const. duration)"
        EXPECT_GT(Count(224, 371, 330, 381, 12), 0);  // the "Rel. to:" note
    });
    Leave(s);
    RunScript(s);
}

TEST_F(MakeInstrumentScreenTest, PianoClicksSetTheNoteAndFrameSeveralKeysInRed) {
    Script s;
    // The left button replaces the selection, here the C-4 selected at the start, while the right
    // button below adds to it.
    ClickKey(s, 12);
    s.Call([] {
        EXPECT_EQ(gParams.Note, 15);
        EXPECT_DOUBLE_EQ(gNoteFrequency, NoteToFrequency(15));
        EXPECT_EQ(GetPixel(12, 368), 9);
    });
    ClickKey(s, 24, kRightButton);
    s.Call([] {
        // The note follows the key clicked last, also when that click only adds a key.
        EXPECT_EQ(gParams.Note, 27);
        EXPECT_EQ(GetPixel(12, 368), 4);
        EXPECT_EQ(GetPixel(11, 384), 4);
        CheckShot("make-instrument-two-keys");
    });
    Leave(s);
    RunScript(s);
}

TEST_F(MakeInstrumentScreenTest, OneKeyIsBuiltUnderTheNameAsTyped) {
    const std::string name = dir.Path("organ");
    Script s;
    ClickKey(s, 12);
    // The button leads to the same name prompt as Enter, so the name is typed the same way.
    HoldClick(s, 180, 335);  // "Make Instr."
    s.WaitPasses(kHoldPasses).Text(name).Key(kKeyEnter);
    RunScript(s);
    EXPECT_TRUE(fs::exists(name + ".wav"));
    // With one key there is nothing to tell apart or to map: the name gets no number and no SFZ is
    // written.
    EXPECT_FALSE(fs::exists(name + "12.wav"));
    EXPECT_FALSE(fs::exists(name + ".sfz"));
    EXPECT_EQ(gParams.Note, 15);
}

TEST_F(MakeInstrumentScreenTest, PreviewRendersAndPlaysWithoutAskingForAName) {
    gParams.GlobalDecay = 5000;
    // Copied so that the whole set can be compared afterwards: a preview must leave every byte as
    // it was.
    const InstrumentParams before = gParams;
    Script s;
    HoldClick(s, 280, 258);                      // " Preview"
    s.WaitPasses(200).Key(kKeyEsc);              // ends the wait for the sound
    s.WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(GetPixel(9, 60), 9);           // the screen again, no name prompt
        // The preview's own sound file must be gone again once the screen is back.
        EXPECT_FALSE(fs::exists(PreviewFilePath()));
    });
    Leave(s);
    RunScript(s);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    // Unlike a build, a preview writes no recovery copy.
    EXPECT_FALSE(fs::exists(RecoveryCopyPath()));
    EXPECT_EQ(std::memcmp(&before, &gParams, sizeof before), 0);
}

TEST_F(MakeInstrumentScreenTest, SeveralKeysAreBuiltWithTheirNumbersAndAnSfzMapsThem) {
    const std::string name = dir.Path("pad");
    Script s;
    ClickKey(s, 24);
    // The keys are chosen from high to low but built from low to high, which is why the note ends
    // at 27, key 24.
    ClickKey(s, 12, kRightButton);
    BuildAs(s, name);
    RunScript(s);
    EXPECT_TRUE(fs::exists(name + "12.wav"));
    EXPECT_TRUE(fs::exists(name + "24.wav"));
    EXPECT_EQ(gParams.Note, 27);  // the last key built
    const std::string sfz = ReadText(name + ".sfz");
    // The SFZ counts keys 24 higher than the piano: 12 becomes 36 and 24 becomes 48. The border
    // lies halfway, at (36 + 48) / 2 = 42, and the outer keys stretch to 0 and 127, so no key
    // stays silent.
    EXPECT_NE(sfz.find("lokey=0 hikey=42 pitch_keycenter=36 sample=pad12.wav"), std::string::npos) << sfz;
    EXPECT_NE(sfz.find("lokey=43 hikey=127 pitch_keycenter=48 sample=pad24.wav"), std::string::npos) << sfz;
}

TEST_F(MakeInstrumentScreenTest, SmpOutputGetsNoSfz) {
    gSettings.WavOutput = 0;
    const std::string name = dir.Path("raw");
    Script s;
    // Two keys are chosen because a single one would get no SFZ in either format.
    ClickKey(s, 12);
    ClickKey(s, 14, kRightButton);
    BuildAs(s, name);
    RunScript(s);
    EXPECT_TRUE(fs::exists(name + "12.smp"));
    EXPECT_TRUE(fs::exists(name + "14.smp"));
    EXPECT_FALSE(fs::exists(name + ".sfz"));
}

TEST_F(MakeInstrumentScreenTest, LeftClickOnTheLastColumnClearsTheKeysAndEnterBuildsNothing) {
    const std::string name = dir.Path("none");
    Script s;
    HoldClick(s, 346, kKeyRow);
    s.Call([] { EXPECT_NE(GetPixel(WhiteKeyX(PianoKeyOfNote(39)), 450), 4); });
    BuildAs(s, name);
    RunScript(s);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    // The recovery copy is written even when no key is selected, so it does not depend on a file
    // being built.
    EXPECT_TRUE(fs::exists(RecoveryCopyPath()));
}

TEST_F(MakeInstrumentScreenTest, RecoveryCopyKeepsTheOlderOne) {
    {
        // A planted file stands for the copy of an earlier build; the next build must move it
        // aside before writing its own.
        std::ofstream older(RecoveryCopyPath());
        older << "older copy";
    }
    Script s;
    ClickKey(s, 12);
    BuildAs(s, dir.Path("x"));
    RunScript(s);
    EXPECT_EQ(ReadText(OlderRecoveryCopyPath()), "older copy");
    // Kept aside because LoadParams overwrites gParams, which would leave nothing to compare with.
    const InstrumentParams now = gParams;
    ASSERT_TRUE(LoadParams(RecoveryCopyPath()));
    EXPECT_EQ(gParams.SoundLength, now.SoundLength);
}

TEST_F(MakeInstrumentScreenTest, AMissingDirectoryShowsTheErrorAndRedrawsForAnotherTry) {
    const std::string name = dir.Path("nowhere/x");
    Script s;
    ClickKey(s, 12);
    BuildAs(s, name);
    s.WaitPasses(kHoldPasses).Call([] {
        EXPECT_GT(Count(100, 120, 538, 135, 12), 0);  // the driver's message
    });
    // The error message waits for a key, and only then is the screen drawn again.
    s.Key(' ').WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(GetPixel(9, 60), 9);  // the screen again
    });
    // The key is not clicked again, so y.wav also shows that the selection outlived the failed
    // build.
    BuildAs(s, dir.Path("y"));
    RunScript(s);
    EXPECT_TRUE(fs::exists(dir.Path("y.wav")));
}

TEST_F(MakeInstrumentScreenTest, CancelledRunKeepsTheFilesBuiltAndMapsJustThose) {
    const std::string name = dir.Path("cut");
    Script s;
    ClickKey(s, 12);
    ClickKey(s, 24, kRightButton);
    ClickKey(s, 36, kRightButton);
    // The wait below depends on the 40 blocks from SetUp. The first build ends near pass 20 + 42 =
    // 62 and the second would end near 104, so 82 falls about midway; another sound length needs
    // another number.
    BuildAs(s, name);
    // Each build takes some 42 passes (one per block and a few more), the
    // first starting about 20 passes after the name: Esc comes in the middle
    // of the second.
    s.WaitPasses(82).Key(kKeyEsc);
    RunScript(s);
    EXPECT_TRUE(fs::exists(name + "12.wav"));
    EXPECT_TRUE(fs::exists(name + "24.wav"));  // what was rendered of it
    // Both keys have the same sound length, so a smaller file means that rendering stopped early.
    EXPECT_LT(fs::file_size(name + "24.wav"), fs::file_size(name + "12.wav"));
    EXPECT_FALSE(fs::exists(name + "36.wav"));
    const std::string sfz = ReadText(name + ".sfz");
    EXPECT_NE(sfz.find("sample=cut12.wav"), std::string::npos) << sfz;
    // The cut file stays on disk but is not mapped. The search for cut12 above makes sure that
    // this does not pass on a missing SFZ.
    EXPECT_EQ(sfz.find("cut24"), std::string::npos) << sfz;
    // The note stays at the key that was being built when Esc came.
    EXPECT_EQ(gParams.Note, 27);
}

TEST(KeyFileNames, NameAsTypedOrWithTheKeyNumber) {
    EXPECT_EQ(KeyFileName("dir/name", 12, false, true), "dir/name.wav");
    EXPECT_EQ(KeyFileName("dir/name", 12, true, true), "dir/name12.wav");
    // The key number is joined as it is, without leading zeros.
    EXPECT_EQ(KeyFileName("name", 3, true, false), "name3.smp");
}

TEST_F(MakeInstrumentScreenTest, RightButtonSweepOnTheScreenTogglesEachKeyOnce) {
    Script s;
    s.MoveTo(WhiteKeyX(12) - 3, kKeyRow).WaitPasses(kHoldPasses).Press(kRightButton);
    // The pointer moves one pixel at a time and rests three passes on each, so a key that toggled
    // on every pass would flip many times. Keys are 8 pixels wide and the last step is the last
    // pixel of key 16, just short of key 17.
    for (int x = WhiteKeyX(12) - 3; x <= WhiteKeyX(16) + 3; ++x) s.MoveTo(x, kKeyRow).WaitPasses(3);
    s.Release().WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(gParams.Note, PianoKeyNote(16));
        // The lower band holds only white keys, so 13 and 15 are not touched. Key 36 stays
        // selected from the start because the right button adds.
        for (const int k : {12, 14, 16, 36}) EXPECT_EQ(GetPixel(WhiteKeyX(k), 450), 4) << k;
        EXPECT_NE(GetPixel(WhiteKeyX(17), 450), 4);
    });
    Leave(s);
    RunScript(s);
}

TEST_F(MakeInstrumentScreenTest, VoicesChartMarksDetuneAndVolumeFor16And32Voices) {
    gParams.VoiceDetune[0] = 5000;   // d = 4
    gParams.VoiceVolume[1] = -64;    // w = -10, a voice without harmonics
    for (const bool large : {false, true}) {
        SetVoiceGrid(large);
        // Voice n's row is 257 + n * step, so both grids fill the same height: 16 * 4 = 32 * 2.
        const int step = large ? 2 : 4;
        Script s;
        s.WaitPasses(kHoldPasses).Call([&] {
            const int y1 = 257 + step, y2 = 257 + 2 * step;
            // The detune mark ends d pixels from the centre tick: 46 + 4 = 50.
            EXPECT_EQ(GetPixel(49, y1), 10);
            EXPECT_EQ(GetPixel(50, y1), 10);
            EXPECT_EQ(GetPixel(46, y1 - 1), 9);  // the centre tick
            EXPECT_EQ(GetPixel(94, y2), 2);
            EXPECT_EQ(GetPixel(95, y2), 2);
            // With 32 voices the next voice's row is only two pixels below, so the row between
            // must stay blank.
            EXPECT_EQ(GetPixel(49, y1 + 1), large ? 0 : 10) << "one row with 32 voices, three with 16";
            EXPECT_EQ(GetPixel(120, y2), 1);     // the volume line
        });
        Leave(s);
        RunScript(s);
    }
}

TEST(MakeInstrumentReadouts, TextsOfTheReadouts) {
    // This test has no fixture to prepare the globals, so it sets those that the texts depend on
    // itself.
    ClearAllParams();
    gSettings.SampleRate = 44100;
    gSettings.UseFlats = 1;
    EXPECT_EQ(FrequencyReadoutText(261.63), " 261.63 Hz");
    EXPECT_EQ(FrequencyReadoutText(98.0), "  98.00 Hz");
    EXPECT_EQ(FrequencyReadoutText(99.999), "  100.00 Hz");  // the blank goes by the frequency, not its digits
    EXPECT_EQ(CutOffText(44100, 261.63), "(CutOff > 64)");
    // The cut-off is the number of harmonics below half the sample rate: 22050 / 440 = 50.1 gives
    // 50. Above 64 only "> 64" is shown, as for 22050 / 261.63 = 84.
    EXPECT_EQ(CutOffText(44100, 440), "(CutOff = 50)");
    EXPECT_EQ(CutOffText(11025, 1046.5), "(CutOff =  5)");
    EXPECT_EQ(RelativeToText(), " 261.63 Hz C-4 co.>64");
    gSettings.SampleRate = 22050;
    // Half the rate halves the count: 11025 / 261.63 = 42.1.
    EXPECT_EQ(RelativeToText(), " 261.63 Hz C-4 co.=42");
    gSettings.SampleRate = 44100;
    // The full range of 65535 is 25 seconds, so 16380 gives 6.249, rounded to 6.25.
    EXPECT_EQ(SoundLengthText(16380), "  6.25 s");
    EXPECT_EQ(SoundLengthText(65535), " 25.00 s");
    gParams.GlobalTremolo[TremoloBytes::kRate] = 128;
    gParams.GlobalTremolo[TremoloBytes::kDuration] = 0;
    // With a zero duration the same rate byte reads a quarter of what it reads with 10: 14.11 / 4
    // = 3.53. The wider number drops the blank before "Hz".
    EXPECT_EQ(GlobalTremoloRateText(), "3.53 Hz");
    gParams.GlobalTremolo[TremoloBytes::kDuration] = 10;
    EXPECT_EQ(GlobalTremoloRateText(), "14.11Hz");
}
