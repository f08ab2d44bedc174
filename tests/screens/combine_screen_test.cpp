// The combine screen driven through the real screen: the plotted average of
// two voices, the right-click defaults of its sliders, the spectrum columns,
// the conversion into the destination and the ways of leaving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/voice/combine_screen.h"
#include "ui/screen_probe.h"

namespace {

// The tests fill gParams, hand Run a script and check pixels in its Call steps, which execute
// while CombineVoices still has the screen; the parameters are checked after it returns. Voices
// count from 1, so voice v is row v - 1 of the arrays.
class CombineTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gParams.HarmonicCount = 16;
        gSettings.Maximize = 0;
        // Both voices begin as the same sine, so their average is that wave itself until a slider
        // moves.
        Sine(1, {{1, 200, 0}});
        Sine(2, {{1, 200, 0}});
    }

    struct Harmonic {
        int k, amplitude, phase;
    };
    // Rewrites the whole voice: amplitudes and phases are cleared up to kMaxHarmonics first, so an
    // empty list gives a silent voice and nothing carries over from an earlier case. The casts
    // would wrap an amplitude outside 0..255 or a phase outside -128..127.
    static void Sine(int v, const std::vector<Harmonic>& hs, int shape = 0) {
        for (int k = 1; k <= kMaxHarmonics; ++k) {
            gParams.Harmonics[v - 1][k - 1] = 0;
            gParams.Phases[v - 1][k - 1] = 0;
        }
        for (const Harmonic& h : hs) {
            gParams.Harmonics[v - 1][h.k - 1] = static_cast<std::uint8_t>(h.amplitude);
            gParams.Phases[v - 1][h.k - 1] = static_cast<std::int8_t>(h.phase);
        }
        gParams.VoiceShape[v - 1] = static_cast<std::uint8_t>(shape);
    }

    // Runs the screen with the script (which must leave it); returns its result.
    static bool Run(int source, int destination, const Script& s) {
        ScriptedDisplay run(s);
        const bool result = CombineVoices(source, destination);
        // If the screen left too early, the expectations in the remaining Call steps would not run
        // and the test could pass without them; this check catches that.
        EXPECT_TRUE(run.Finished());
        return result;
    }

    // The box reaches 80 rows to either side of the zero row 345, so a curve of full height just
    // fits.
    static Ink SumInk() { return InkIn(15, 265, 271, 425); }

    // A click whose release leaves the screen.
    static void LeavingClick(Script& s, int x, int y, unsigned buttons = kLeftButton) {
        // The script ends at the release because the screen returns on it; a wait added here would
        // stay unread and fail the Finished check in Run.
        s.MoveTo(x, y).WaitPasses(kHoldPasses).Press(buttons).WaitPasses(kHoldPasses).Release();
    }
};

TEST_F(CombineTest, TwoEqualVoicesAverageToAPeakOf79RowsOr80Maximized) {
    // Set beforehand, so that the 0 seen inside the screen shows that the screen itself clears the
    // mark.
    MarkedVoice = 1;
    Script s;
    s.WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(MarkedVoice, 0);
        EXPECT_EQ(SumInk().top, 345 - 79);
        EXPECT_EQ(SumInk().bottom, 345 + 79);
        EXPECT_EQ(InkIn(15, 50, 271, 210).top, 130 - 79);  // each wave at its own peak 80, times 127/128
        CheckShot("combine");
    });
    s.Key('M').WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(gSettings.Maximize, 1);
        EXPECT_EQ(SumInk().top, 345 - 80);
        EXPECT_EQ(SumInk().bottom, 345 + 80);
    });
    s.Key(kKeyEsc);
    EXPECT_FALSE(Run(1, 2, s));
}

TEST_F(CombineTest, RightClicksSetPhaseZeroAndVolume124) {
    std::vector<std::uint8_t> start;
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] { start = Snapshot(); });
    HoldClick(s, 100, 230);  // source phase -58
    s.Call([&] {
        EXPECT_NE(Snapshot(), start);
        EXPECT_EQ(GetPixel(100, 222), 10);
    });
    HoldClick(s, 150, 230, kRightButton);
    s.Call([&] {
        EXPECT_EQ(GetPixel(128, 222), 10);  // the thumb at pixel 64
        EXPECT_EQ(GetPixel(100, 222), 0);
        EXPECT_EQ(Snapshot(), start);       // phase 0: the start picture again
    });
    HoldClick(s, 286, 140, kRightButton);
    s.Call([] {
        EXPECT_EQ(GetPixel(286, 83), 10);   // thumb rows 81..83: offset 1
        EXPECT_EQ(GetPixel(281, 80), 0);
        EXPECT_EQ(GetPixel(284, 113), 9);   // the centre tick, two pixels to either side
        EXPECT_EQ(GetPixel(283, 113), 0);
        // (80 x 124 / 128 + 80 x 127 / 128) / 2 = 78.4
        EXPECT_EQ(SumInk().top, 345 - 78);
    });
    s.Key(kKeyEsc);
    Run(1, 2, s);
}

TEST_F(CombineTest, PhaseSliderMovesAboutTwoSamplesAPixel) {
    // Shifting the destination by 64 samples against an equal source turns
    // sine + cosine into a wave of peak 80 x 127/128 x cos(pi/4).
    const struct {
        // Pixel 64 is phase zero, where the two waves coincide. Pixel 96 shifts one by 64 of 256
        // samples, a quarter period: 79.4 x 0.707 = 56 rows. Pixel 0 shifts it by half a period
        // and the waves cancel to the zero row.
        int x, expectedTop;
    } cases[] = {{376 + 64, 345 - 79}, {376 + 96, 345 - 56}, {376 + 0, 345 - 0}};
    for (const auto& c : cases) {
        Script s;
        HoldClick(s.WaitPasses(kHoldPasses), c.x, 230);
        s.Call([&] { EXPECT_EQ(SumInk().top, c.expectedTop) << "pixel " << c.x - 376; }).Key(kKeyEsc);
        Run(1, 2, s);
    }
}

TEST_F(CombineTest, FortyEightHarmonicsPutTheLastBarAtColumn565) {
    gParams.HarmonicCount = 48;
    Sine(1, {{48, 255, 0}});
    Sine(2, {{48, 255, 0}});
    Script s;
    s.WaitPasses(kHoldPasses).Call([] {
        // The bars stand at column 325 + 5k, so 48 gives 565. Colour 11 is the amplitude and 1 the
        // empty part of a column: harmonic 48 reaches row 300 but not row 279, while harmonic 47
        // is silent and shows 1 at both rows checked.
        EXPECT_EQ(GetPixel(565, 279), 1);
        EXPECT_EQ(GetPixel(565, 300), 11);
        EXPECT_EQ(GetPixel(560, 279), 1);   // harmonic 47, five pixels before
        EXPECT_EQ(GetPixel(560, 400), 1);
        EXPECT_EQ(GetPixel(566, 350), 0);
    });
    s.Key(kKeyEsc);
    Run(1, 2, s);
}

TEST_F(CombineTest, ASineVoiceWithItselfGivesBackItsHarmonics) {
    Sine(3, {{1, 200, 0}, {2, 100, 40}, {3, 60, -70}, {5, 120, 100}});
    gParams.VoiceVolume[2] = 77;
    Script s;
    s.WaitPasses(kHoldPasses).Key(kKeyEnter);
    EXPECT_FALSE(Run(3, 3, s));
    // Voice 3 is source and destination at once, so the average is the voice itself, scaled until
    // its strongest harmonic is 255. The factor is 255 / 200 = 1.275: 100 becomes 127.5, 60
    // becomes 76.5 and 120 becomes 153.
    const int amplitudes[] = {255, 128, 77, 0, 153};
    const int phases[] = {0, 40, -70, 0, 100};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(gParams.Harmonics[2][k - 1], amplitudes[k - 1], 2) << "harmonic " << k;
        EXPECT_NEAR(gParams.Phases[2][k - 1], phases[k - 1], 2) << "harmonic " << k;
    }
    EXPECT_EQ(gParams.VoiceVolume[2], 77);  // only the harmonics change
}

TEST_F(CombineTest, AnotherShapeIsWrittenOutAsSines) {
    Sine(2, {{1, 255, 0}}, 3);  // a square
    Script s;
    s.WaitPasses(kHoldPasses).Key(kKeyEnter);
    Run(2, 2, s);
    EXPECT_EQ(gParams.VoiceShape[1], 0);
    EXPECT_EQ(gParams.Harmonics[1][0], 255);
    EXPECT_NEAR(gParams.Harmonics[1][2], 85, 3);  // a square's third harmonic is a third
    EXPECT_LE(gParams.Harmonics[1][1], 2);
}

TEST_F(CombineTest, AmplitudesBelowAFifthOfAPixelAreDropped) {
    // Harmonic 2 at 1/255 plots at about 0.3 pixels: analysed, 0.16.
    Sine(1, {{1, 255, 0}, {2, 1, 0}});
    Script s;
    s.WaitPasses(kHoldPasses).Key(kKeyEnter);
    Run(1, 1, s);
    EXPECT_EQ(gParams.Harmonics[0][0], 255);
    for (int k = 2; k <= 16; ++k) EXPECT_EQ(gParams.Harmonics[0][k - 1], 0) << "harmonic " << k;
}

TEST_F(CombineTest, OppositeVolumesCancelToASilentCombination) {
    Script s;
    HoldClick(s.WaitPasses(kHoldPasses), 286, 145);  // source volume -128 against 127
    // The source peaks at 80 x -128 / 128 = -80 and the destination at 80 x 127 / 128 = 79.4.
    // Their average of -0.3 is less than half a row, so the curve is one flat line.
    s.Call([] { EXPECT_EQ(SumInk().Height(), 1); });
    s.Key(kKeyEnter);
    Run(1, 2, s);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(gParams.Harmonics[1][k - 1], 0) << "harmonic " << k;
}

TEST_F(CombineTest, TwoSilentVoicesLeaveTheDestinationSilent) {
    Sine(1, {});
    Sine(2, {}, 5);
    // A phase left on harmonic 10, whose amplitude is zero, must be cleared too when the silent
    // result is written.
    gParams.Phases[1][9] = 30;
    Script s;
    s.WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(SumInk().top, 345);
        EXPECT_EQ(SumInk().bottom, 345);
        EXPECT_EQ(InkIn(15, 50, 271, 210).Height(), 1);
        EXPECT_TRUE(AllInkIs(326, 265, 582, 425, 1));  // no bars
    });
    s.Key(kKeyEnter);
    Run(1, 2, s);
    EXPECT_EQ(gParams.VoiceShape[1], 0);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(gParams.Harmonics[1][k - 1], 0);
        EXPECT_EQ(gParams.Phases[1][k - 1], 0);
    }
}

TEST_F(CombineTest, TheWaysOfLeaving) {
    const struct {
        const char* name;
        std::function<void(Script&)> leave;
        bool result, changed;
    } cases[] = {
        {"Enter", [](Script& s) { s.Key(kKeyEnter); }, false, true},
        {"Space", [](Script& s) { s.Key(' '); }, true, true},
        {"click", [](Script& s) { LeavingClick(s, 80, 458); }, false, true},
        {"right click", [](Script& s) { LeavingClick(s, 80, 458, kRightButton); }, true, true},
        {"Exit", [](Script& s) { LeavingClick(s, 25, 458); }, false, false},
        {"Esc", [](Script& s) { s.Key(kKeyEsc); }, false, false},
    };
    for (const auto& c : cases) {
        // Set again for each case, because the cases that convert overwrite voice 2.
        Sine(1, {{1, 200, 0}});
        Sine(2, {{3, 100, 0}});
        Script s;
        HoldClick(s.WaitPasses(kHoldPasses), 140, 230);  // a source phase of its own
        c.leave(s);
        EXPECT_EQ(Run(1, 2, s), c.result) << c.name;
        // The destination starts with harmonic 3 at 100 and harmonic 1 at 0. A conversion rescales
        // the former and brings in the latter from the source, so the two checks must agree.
        EXPECT_EQ(gParams.Harmonics[1][2] != 100, c.changed) << c.name;
        EXPECT_EQ(gParams.Harmonics[1][0] != 0, c.changed) << c.name;
        EXPECT_EQ(gParams.Harmonics[0][0], 200) << c.name;  // the source never changes
    }
}

TEST_F(CombineTest, HelpReturnsWithPhasesZeroAndVolumes127) {
    Sine(1, {{1, 200, 0}});
    Sine(2, {{2, 200, 0}});
    Script plain;
    plain.WaitPasses(kHoldPasses).Key(kKeyEnter);
    Run(1, 2, plain);
    const std::vector<std::uint8_t> expected(gParams.Harmonics[1], gParams.Harmonics[1] + 16);
    const std::vector<std::int8_t> expectedPhases(gParams.Phases[1], gParams.Phases[1] + 16);

    // The plain run has overwritten voice 2; without this the second run would start from a
    // different voice.
    Sine(2, {{2, 200, 0}});
    Script s;
    HoldClick(s.WaitPasses(kHoldPasses), 100, 230);
    HoldClick(s, 597, 130);
    // The two clicks before this move sliders off their defaults; if those positions outlasted the
    // help, the result would differ from the plain run's.
    s.ExtendedKey(kScanF1).WaitPasses(kHoldPasses).Key(kKeyEnter);
    Run(1, 2, s);
    EXPECT_EQ(std::vector<std::uint8_t>(gParams.Harmonics[1], gParams.Harmonics[1] + 16), expected);
    EXPECT_EQ(std::vector<std::int8_t>(gParams.Phases[1], gParams.Phases[1] + 16), expectedPhases);
}

TEST_F(CombineTest, RealDrawKeyTogglesSegmentsAndPixels) {
    gSettings.RealDraw = 1;
    Script s;
    // Positive values are drawn downwards, so the sine is highest on the screen three quarters
    // through its 256 columns, at column 192.
    s.WaitPasses(kHoldPasses).Call([] { EXPECT_EQ(GetPixel(15 + 192, 130 - 79), 10); });
    s.Key('D').WaitPasses(kHoldPasses).Call([] {
        EXPECT_EQ(gSettings.RealDraw, 0);
        // As pixels each column holds one point: 256 in each box.
        EXPECT_EQ(InkIn(15, 50, 271, 210).count, 256);
        EXPECT_EQ(SumInk().count, 256);
        EXPECT_TRUE(AllInkIs(15, 430, 60, 440, 8));
    });
    s.Key(kKeyEsc);
    Run(1, 2, s);
}

}  // namespace
