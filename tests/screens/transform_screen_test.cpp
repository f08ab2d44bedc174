// The transform screen driven through the real screen: the result of each
// type at the current curve point, the frequency modulation's read
// positions, exchange, the multiplier's ends, the deleted-point rule,
// "Chng. Phase", the conversion to sines and the modulator-voice editor;
// and a frequency modulation set up on the screen rendering like the same
// bytes written directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/sound_driver.h"
#include "params/envelope.h"
#include "params/param_file.h"
#include "params/param_layout.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/voice/transform_screen.h"
#include "support/scratch_dir.h"
#include "synth/build_instrument.h"
#include "ui/screen_probe.h"

namespace {

// The centre row of the result box, whose rows run from 345 to 473. It lies 300 rows below row
// 109, the centre of the carrier box, so peaks are written as distances from it.
constexpr int kResultRow = 409;

// Starts each test from one known voice: a pure sine as the carrier, a two-harmonic modulator and
// a depth curve whose levels 0, 200 and 100 tell the points apart. Tests change only what they
// need before calling Run.
class TransformTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gParams.HarmonicCount = 16;
        gSettings.RealTimeOff = 0;
        gSettings.RealDraw = 1;
        Bank(gParams.Harmonics[0], gParams.Phases[0], {{1, 200, 0}});
        Bank(gParams.ModHarmonics[0], gParams.ModPhases[0], {{1, 255, 0}, {2, 100, 10}});
        // A three-point depth curve whose point 2 (the one shown first) is deep.
        gParams.Transforms[0].bytes[CurveBytes::Level(0)] = 0;  // belongs to no point; normally 0, and kept by a reset
        // The envelope is asked for by voice number, starting at 1, while the arrays in gParams
        // start at 0; both mean the same voice here.
        EnvelopeRef c = TransformEnvelope(gParams, 1);
        c.SetPointCount(3);
        c.SetLevel(1, 0);
        c.SetLevel(2, 200);
        c.SetTime(2, 300);
        c.SetLevel(3, 100);
        c.SetTime(3, 300);
        // Type 1 is frequency modulation, so with scale 32 and level 200 the result visibly
        // differs from the carrier unless a test takes the depth away.
        Type() = 1;
        gParams.TransformScale[0] = 32;
    }

    struct Harmonic {
        int k, amplitude, phase;
    };
    // Clears the whole bank of kMaxHarmonics entries first, so harmonics missing from the list end
    // up silent with phase 0. Harmonic k goes to index k - 1. Phases are narrowed to a signed
    // byte, so a value above 127 would wrap.
    static void Bank(std::uint8_t* amplitudes, std::int8_t* phases, const std::vector<Harmonic>& hs) {
        std::fill(amplitudes, amplitudes + kMaxHarmonics, 0);
        std::fill(phases, phases + kMaxHarmonics, 0);
        for (const Harmonic& h : hs) {
            amplitudes[h.k - 1] = static_cast<std::uint8_t>(h.amplitude);
            phases[h.k - 1] = static_cast<std::int8_t>(h.phase);
        }
    }
    // Returns a reference, so tests both read the type and assign to it.
    static std::uint8_t& Type() { return gParams.TransformType[0]; }

    // Adds the closing Esc itself, so a script passed in must leave the screen in a state where
    // one Esc ends it. A script that closes the screen earlier would leave steps unplayed and fail
    // the Finished check.
    static void Run(Script s) {
        s.WaitPasses(kHoldPasses).Key(kKeyEsc);
        ScriptedDisplay run(s);
        TransformScreen(1);
        EXPECT_TRUE(run.Finished());
    }

    static Ink ResultInk() { return InkIn(20, 345, 276, 473); }

    // True when the result box shows the carrier box's curve (columns of
    // samples 0..254, 300 rows lower).
    static bool ResultIsTheCarrier() {
        // Compares ink against no ink and ignores colours, since the two boxes need not draw their
        // curves in the same one. A single differing pixel is enough to fail.
        for (int x = 20; x <= 274; ++x)
            for (int y = 45; y <= 173; ++y)
                if ((GetPixel(x, y) != 0) != (GetPixel(x, y + 300) != 0)) return false;
        return true;
    }
};

TEST_F(TransformTest, TypeZeroShowsTheCarrierAtAPeakOf61Rows) {
    Type() = 0;
    Script s;
    s.Call([] {
        // The sine peaks at rows 348 and 470, that is 409 minus and plus 61.
        EXPECT_EQ(ResultInk().top, kResultRow - 61);
        EXPECT_EQ(ResultInk().bottom, kResultRow + 61);
        EXPECT_EQ(InkIn(20, 45, 276, 173).top, 109 - 62);  // one row more in the carrier box
        // The tone that is played must have the same peak as the drawn result, so the samples are
        // checked against 61 as well as the pixels.
        const TestWaveform tone = CurrentTestWaveform();
        EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 61);
        EXPECT_EQ(*std::min_element(tone.begin(), tone.end()), -61);
        CheckShot("transform");
    });
    Run(s);
}

// The depth comes from the scale and the level together, so either one at 0 must be enough to
// leave the carrier unmodulated.
TEST_F(TransformTest, FrequencyModulationWithoutDepthGivesTheCarrier) {
    const struct {
        const char* what;
        int scale, level;
    } cases[] = {{"scale 0", 0, 200}, {"level 0", 32, 0}, {"both", 0, 0}};
    for (const auto& c : cases) {
        gParams.TransformScale[0] = static_cast<std::uint8_t>(c.scale);
        // Point 2 is the point the screen shows first, so its level is the one that decides the
        // picture.
        TransformEnvelope(gParams, 1).SetLevel(2, c.level);
        Script s;
        s.Call([&] {
            EXPECT_TRUE(ResultIsTheCarrier()) << c.what;
            // The peak is 62 rows here, as in the carrier box, and not the 61 of type 0; otherwise
            // the pixel comparison above could not hold.
            EXPECT_EQ(ResultInk().top, kResultRow - 62) << c.what;
        });
        Run(s);
    }
    // The last case left both values at 0. With the depth restored the result must differ, which
    // proves that the comparison can fail at all.
    gParams.TransformScale[0] = 32;
    TransformEnvelope(gParams, 1).SetLevel(2, 200);
    Script s;
    s.Call([] { EXPECT_FALSE(ResultIsTheCarrier()); });
    Run(s);
}

// Uses a ramp whose sample values equal their positions, so the result directly reveals where the
// carrier was read. Entry 256 repeats entry 0, which closes the period.
TEST(TransformResultTest, FrequencyModulationReadsBetweenSamples) {
    TransformWave ramp{}, m{};
    for (int n = 0; n <= 256; ++n) ramp[n] = n % 256;
    // Level 128 with the multiplier 32 makes the depth 1: the read position
    // of sample 0 is m(0).
    const struct {
        // Positions wrap around 256 samples and mix the two neighbours. Offset -2.3 reads at
        // 253.7, so 0.3 of sample 253 and 0.7 of sample 254. Offset -256.5 reads at 255.5, halfway
        // between 255 and the wrapped 0, giving 127.5.
        double offset, expected;
    } cases[] = {{-2.3, 253 * 0.3 + 254 * 0.7}, {-2, 254}, {0.5, 0.5}, {-256.5, 255 * 0.5}};
    for (const auto& c : cases) {
        m[0] = c.offset;
        const auto [r, scale] = TransformResult(1, 128, 32, ramp, m);
        EXPECT_NEAR(r[0], c.expected, 1e-9) << "offset " << c.offset;
        // The modulator is 0 at sample 5, so that sample is read at its own place whatever the
        // offset at sample 0.
        EXPECT_EQ(r[5], 5);
        EXPECT_EQ(scale, 255);
    }
}

// At level 0 the carrier comes through exactly, but level 255 is not a full swap: the weight is
// 255/256, and 1/256 of the carrier stays. At n = 4 the inputs are 1 and 40, so the result is
// 39.84375 + 0.00390625 = 39.84765625.
TEST(TransformResultTest, CrossfadeEnds) {
    TransformWave u{}, m{};
    for (int n = 0; n <= 256; ++n) {
        u[n] = n % 7 - 3;
        m[n] = (n % 5) * 10.0;
    }
    const auto [atZero, s0] = TransformResult(2, 0, 32, u, m);
    const auto [atFull, s1] = TransformResult(2, 255, 32, u, m);
    for (int n = 0; n <= 256; ++n) {
        EXPECT_EQ(atZero[n], u[n]);
        EXPECT_DOUBLE_EQ(atFull[n], m[n] * 255 / 256 + u[n] / 256);
    }
    EXPECT_EQ(s0, 64);
    EXPECT_EQ(s1, 64);
}

TEST_F(TransformTest, ExchangeTwiceRestoresBothBanksEntirely) {
    // Harmonic 60 lies beyond the 16 in use. The exchange must move whole banks, or values hidden
    // by a small count would stay with the wrong wave.
    gParams.Harmonics[0][59] = 77;  // above HarmonicCount
    gParams.ModPhases[0][62] = -5;
    gParams.VoiceShape[0] = 7;
    gParams.VoiceShapeParam[0] = 99;
    gParams.ModShape[0] = 3;
    gParams.ModShapeParam[0] = 11;
    // A copy of the complete parameter set, taken after the setup, so that the last comparison
    // also catches changes to unrelated fields.
    const InstrumentParams before = gParams;
    Script s;
    // Checks the state between the two exchanges, since after the second one a command that did
    // nothing would look the same. The shapes and their parameters must travel with the harmonics.
    s.Key('X').WaitPasses(kHoldPasses).Call([&] {
        EXPECT_EQ(std::memcmp(gParams.Harmonics[0], before.ModHarmonics[0], kMaxHarmonics), 0);
        EXPECT_EQ(std::memcmp(gParams.ModHarmonics[0], before.Harmonics[0], kMaxHarmonics), 0);
        EXPECT_EQ(std::memcmp(gParams.Phases[0], before.ModPhases[0], kMaxHarmonics), 0);
        EXPECT_EQ(std::memcmp(gParams.ModPhases[0], before.Phases[0], kMaxHarmonics), 0);
        EXPECT_EQ(gParams.VoiceShape[0], 3);
        EXPECT_EQ(gParams.ModShape[0], 7);
        EXPECT_EQ(gParams.VoiceShapeParam[0], 11);
        EXPECT_EQ(gParams.ModShapeParam[0], 99);
    });
    // The second exchange goes through the button, so the key and the click are both shown to do
    // the same job.
    HoldClick(s, 300, 108);  // " Exchange"
    Run(s);
    EXPECT_EQ(std::memcmp(&gParams, &before, sizeof gParams), 0);
}

TEST_F(TransformTest, RightClickInTheTypeListSwitchesOff) {
    Script s;
    // Row 380 belongs to type 2, as the left click below shows. The right click there must still
    // give 0, not the type under the pointer.
    HoldClick(s, 600, 380, kRightButton);
    s.Call([] { EXPECT_EQ(Type(), 0); });
    HoldClick(s, 510, 380);
    Run(s);
    EXPECT_EQ(Type(), 2);
}

TEST_F(TransformTest, MultiplierEnds) {
    const struct {
        // The bar starts at column 498 and is 128 columns long. Column 623 is offset 125, and 125
        // x 255 / 128 = 249.02 gives 249. The right button sets the default 128.
        int x;
        unsigned buttons;
        int expected;
    } cases[] = {{626, kLeftButton, 255}, {498, kLeftButton, 0}, {562, kRightButton, 128}, {623, kLeftButton, 249}};
    // The order matters: the last case leaves the scale at 249, and the thumb check after the loop
    // relies on it.
    for (const auto& c : cases) {
        Script s;
        HoldClick(s, c.x, 410, c.buttons);
        Run(s);
        EXPECT_EQ(gParams.TransformScale[0], c.expected) << "x " << c.x;
    }
    // The thumb is an outline: its middle column is empty.
    Script s;
    s.Call([] {
        EXPECT_EQ(GetPixel(498 + 125 - 1, 405), 10);  // 249 sits at offset 125
        EXPECT_EQ(GetPixel(498 + 125, 405), 0);
        EXPECT_EQ(GetPixel(498 + 125, 403), 10);
    });
    Run(s);
}

// After the delete, points of level 0 and 100 remain. The picture must be the plain carrier, so
// the depth in use is 0 and neither the deleted 200 nor the remaining 100.
TEST_F(TransformTest, AfterADeleteTheDisplayUsesTheRecordsByteTwo) {
    Script s;
    s.Call([] { EXPECT_FALSE(ResultIsTheCarrier()); });
    // The graph starts at (20, 190) with one column per time unit and two levels per row: time 300
    // and level 200 lie at offsets 300 and 100.
    HoldClick(s, 20 + 300, 190 + 100, kRightButton);  // delete point 2
    s.Call([] {
        EXPECT_EQ(TransformEnvelope(gParams, 1).PointCount(), 2);
        EXPECT_TRUE(ResultIsTheCarrier());
    });
    Run(s);
}

// The picture must follow the point being dragged. Point 2 keeps its level of 200 throughout, so
// the carrier can appear only if point 3 supplies the depth.
TEST_F(TransformTest, GrabbingAPointShowsItsLevel) {
    Script s;
    // Drag the last point (level 100) up to level 0: the plain carrier.
    s.MoveTo(20 + 598, 190 + 50).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    // Twenty rows down means level 40, still enough depth to change the curve. The waits let the
    // screen take in each position before the next move.
    s.MoveTo(20 + 598, 190 + 20).WaitPasses(kHoldPasses).Call([] { EXPECT_FALSE(ResultIsTheCarrier()); });
    s.MoveTo(20 + 598, 190).WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(TransformEnvelope(gParams, 1).Level(3), 0);
        EXPECT_TRUE(ResultIsTheCarrier());
    });
    s.Release();
    Run(s);
}

// The shift is multiplied by the harmonic number: 64 rows add 64 to harmonic 1 and 128 to harmonic
// 2. There 10 + 128 = 138 wraps to -118 in a signed byte.
TEST_F(TransformTest, ChangePhaseBy64RowsOrEsc) {
    gParams.ModPhases[0][2] = 5;  // a silent harmonic
    const struct {
        int key;
        int phase1, phase2;
    } cases[] = {{kKeyEnter, 64, static_cast<std::int8_t>(10 + 128)}, {kKeyEsc, 0, 10}};
    for (const auto& c : cases) {
        // The Enter case stores its shifted phases, so both must be put back before the Esc case.
        gParams.ModPhases[0][0] = 0;
        gParams.ModPhases[0][1] = 10;
        std::vector<std::uint8_t> before;
        Script s;
        s.WaitPasses(kHoldPasses).Call([&] { before = Snapshot(); });
        s.Key('P').WaitPasses(kHoldPasses).MoveTo(128, 192).WaitPasses(kHoldPasses);
        s.Call([&] {
            EXPECT_NE(Snapshot(), before);                 // the live preview
            EXPECT_EQ(gParams.ModPhases[0][0], 0);         // nothing stored yet
        });
        // Either key ends just the phase mode. The Esc that Run adds afterwards closes the screen
        // itself.
        s.Key(c.key);
        s.WaitPasses(kHoldPasses);
        Run(s);
        EXPECT_EQ(gParams.ModPhases[0][0], c.phase1);
        EXPECT_EQ(gParams.ModPhases[0][1], c.phase2);
        EXPECT_EQ(gParams.ModPhases[0][2], 0);
    }
}

// With nothing sounding there is no wave to shift, so the command must leave the bank alone, even
// the phase of a silent harmonic that a completed change would clear. The phase is set after Bank
// because Bank zeroes it.
TEST_F(TransformTest, ChangePhaseOfASilentModulatorChangesNothing) {
    Bank(gParams.ModHarmonics[0], gParams.ModPhases[0], {});
    gParams.ModPhases[0][3] = 9;
    Script s;
    HoldClick(s, 300, 88);  // "Chng. Phase"
    Run(s);
    EXPECT_EQ(gParams.ModPhases[0][3], 9);
}

// With type 0 the result is the carrier, so the conversion should find the same two harmonics
// again. The stronger one is raised to 255 and the other follows in proportion: 100 / 200 x 255 =
// 127.5, hence the tolerance of 1.
TEST_F(TransformTest, ConvertTurnsTheResultIntoSines) {
    Type() = 0;
    Bank(gParams.Harmonics[0], gParams.Phases[0], {{1, 200, 0}, {2, 100, 30}});
    gParams.VoiceShape[0] = 0;
    const InstrumentParams before = gParams;
    Script s;
    // The conversion closes the screen, so Run is not used here: its added Esc would remain
    // unplayed and fail the Finished check.
    ScriptedDisplay run(s.WaitPasses(kHoldPasses).Key('F'));
    TransformScreen(1);
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(Type(), 0);
    EXPECT_EQ(gParams.Harmonics[0][0], 255);
    EXPECT_NEAR(gParams.Harmonics[0][1], 128, 1);
    EXPECT_NEAR(gParams.Phases[0][1], 30, 1);
    // Compares the modulator banks of the whole parameter set, not just those of this voice.
    EXPECT_EQ(std::memcmp(gParams.ModHarmonics, before.ModHarmonics, sizeof before.ModHarmonics), 0);
}

TEST_F(TransformTest, ConvertingASilentResultLeavesTheVoiceSilent) {
    // A crossfade at level 0 passes the carrier alone. The carrier is silent, so the result is
    // silent although the modulator still sounds.
    Type() = 2;
    TransformEnvelope(gParams, 1).SetLevel(2, 0);
    // Leftover phases on silent harmonics, here 40 and 12, must not survive the conversion.
    Bank(gParams.Harmonics[0], gParams.Phases[0], {{3, 0, 40}});
    gParams.Phases[0][4] = 12;
    gParams.VoiceShape[0] = 4;
    Script s;
    s.WaitPasses(kHoldPasses).Call([] { EXPECT_EQ(ResultInk().Height(), 1); });
    HoldClick(s, 300, 68);  // "Conv.to Sin."
    ScriptedDisplay run(s);
    TransformScreen(1);
    EXPECT_EQ(Type(), 0);
    EXPECT_EQ(gParams.VoiceShape[0], 0);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(gParams.Harmonics[0][k - 1], 0);
        EXPECT_EQ(gParams.Phases[0][k - 1], 0);
    }
}

// The depth is level x scale / 4096, so 200 x 255 / 4096 is about 12.5 against 1.6 in the setup.
// Modulation that deep spreads energy past harmonic 16, and the spectrum must show it although the
// voice stores just 16.
TEST_F(TransformTest, TheSpectrumShowsHarmonicsAboveTheCount) {
    gParams.TransformScale[0] = 255;
    Script s;
    s.Call([] {
        bool above = false;
        // Bars stand 3 columns apart, from column 344 for harmonic 17 to 485 for harmonic 64. One
        // lit foot is enough, because which harmonics are strong depends on the modulation.
        for (int k = 17; k <= 64; ++k) above = above || GetPixel(3 * k + 293, 471) == 10;
        EXPECT_TRUE(above);
        EXPECT_EQ(GetPixel(3 * 64 + 293, 346), 1);  // bar 64 exists
    });
    Run(s);
}

TEST_F(TransformTest, TheModulatorBoxOpensTheModulatorEditor) {
    CurrentVoice = 1;
    const InstrumentParams before = gParams;
    Script s;
    s.WaitPasses(kHoldPasses).MoveTo(480, 100).WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(GetPixel(358, 43), 11);  // the hover frames
        EXPECT_EQ(GetPixel(359, 100), 11);
    });
    // Moving away must undo the hover completely: one pixel returns to the background and the
    // other to its normal frame colour.
    s.MoveTo(480, 300).WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(GetPixel(358, 43), 0);
        EXPECT_EQ(GetPixel(359, 100), 9);
    });
    HoldClick(s, 480, 100);
    s.Call([] {
        EXPECT_FALSE(InkIn(250, 8, 360, 15).Empty());  // "Mod. voice no."
        EXPECT_TRUE(AllInkIs(250, 8, 360, 15, 11));
    });
    // The C key clears the modulator's harmonics. This Esc returns from the editor, and the one
    // added by Run then closes the transform screen.
    s.Key('C').WaitPasses(kHoldPasses).Key(kKeyEsc);
    Run(s);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(gParams.ModHarmonics[0][k - 1], 0);
    // The editor opened from here must write to the modulator and leave the carrier banks
    // untouched.
    EXPECT_EQ(std::memcmp(gParams.Harmonics, before.Harmonics, sizeof before.Harmonics), 0);
}

// Frequency modulation set up on the screen and saved renders exactly as the
// same settings written into the parameter set directly.
TEST_F(TransformTest, FrequencyModulationSetUpOnTheScreenRendersAsWrittenDirectly) {
    ScratchDir dir;
    // Both halves begin from cleared parameters, so that the byte comparison later sees no
    // leftovers from the fixture.
    ClearAllParams();
    gParams.HarmonicCount = 16;
    CurrentVoice = 1;
    Type() = 0;
    Script s;
    HoldClick(s, 560, 365);                  // "Frequency Modulation"
    HoldClick(s, 562, 410);                  // multiplier 128
    HoldClick(s, 20 + 300, 190 + 40);        // a curve point at column 300, level 80
    HoldClick(s, 480, 100);                  // the modulator editor
    // Harmonics stand 20 columns apart from column 305 when the count is 16, so harmonic 3 is at
    // column 345.
    HoldClick(s, 305 + 20 * 2, 50);          // harmonic 3 at full amplitude
    s.Key(kKeyEsc);
    Run(s);
    ASSERT_TRUE(SaveParams(dir.Path("screen.kvx")));
    ASSERT_EQ(gParams.ModHarmonics[0][2], 255);

    ClearAllParams();
    gParams.HarmonicCount = 16;
    gParams.TransformType[0] = 1;
    gParams.TransformScale[0] = 128;
    gParams.ModHarmonics[0][2] = 255;
    EnvelopeRef c = TransformEnvelope(gParams, 1);
    // The new point pushes the old end point from place 2 to place 3. Its level must be read
    // before the count and point 2 are overwritten.
    const int endLevel = c.Level(2);
    c.SetPointCount(3);
    c.SetLevel(2, 80);
    c.SetTime(2, 300);
    c.SetLevel(3, endLevel);
    c.SetTime(3, 300);
    // Keeps the directly written set, because loading the saved file replaces gParams.
    InstrumentParams direct = gParams;
    ASSERT_TRUE(LoadParams(dir.Path("screen.kvx")));
    std::memcpy(direct.Signature, gParams.Signature, sizeof direct.Signature);  // what saving writes
    EXPECT_EQ(std::memcmp(&gParams, &direct, sizeof direct), 0);

    BuildSettings settings;
    settings.SampleRateIndex = 0;
    BuildProgress quiet;
    ASSERT_FALSE(BuildInstrument(gParams, settings, dir.Path("screen.wav"), 1, quiet).error);
    ASSERT_FALSE(BuildInstrument(direct, settings, dir.Path("direct.wav"), 1, quiet).error);
    const auto a = ReadFileOfSize(dir.Path("screen.wav"), {});
    const auto b = ReadFileOfSize(dir.Path("direct.wav"), {});
    ASSERT_TRUE(a && b);
    // Rules out two nearly empty files that would compare equal without any sound in them.
    EXPECT_GT(a->size(), 1000u);
    EXPECT_EQ(*a, *b);
    // A control rendering: if the type had no effect, the two files above would match for the
    // wrong reason.
    InstrumentParams plain = direct;
    plain.TransformType[0] = 0;
    ASSERT_FALSE(BuildInstrument(plain, settings, dir.Path("plain.wav"), 1, quiet).error);
    EXPECT_NE(ReadFileOfSize(dir.Path("plain.wav"), {}), a);  // the modulation is heard
}

}  // namespace
