// The filter setup screen driven through the real screen: the response bars,
// the type list's right click, the intensity default, the REALTIME rule,
// stepping to the neighbouring voices and baking the filter with key F.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sound_driver.h"
#include "params/envelope.h"
#include "params/param_layout.h"
#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/voice/filter_setup.h"
#include "screens/voice/voice_editor.h"
#include "ui/screen_probe.h"

namespace {

class FilterSetupTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gParams.HarmonicCount = 16;
        gSettings.RealTimeOff = 0;
        MakeSounding(1, 8);
        // A low pass at the Up settings: harmonics 1..5 pass, 6 gets a quarter.
        SetFilter(1, {1, 20, 200, 255, 0, 0, 1});
    }

    static void SetFilter(int v, const std::vector<int>& bytes) {
        for (int i = 0; i < 7; ++i) gParams.VoiceFilter[v - 1][i] = static_cast<std::uint8_t>(bytes[i]);
    }
    static std::uint8_t* Filter(int v) { return gParams.VoiceFilter[v - 1]; }

    // Runs the screen of voice v with the script, then Esc; returns its code.
    static int Run(int v, Script s) {
        s.WaitPasses(kHoldPasses).Key(kKeyEsc);
        ScriptedDisplay run(s);
        const int code = FilterSetupScreen(v);
        EXPECT_TRUE(run.Finished());
        return code;
    }

    static std::vector<std::uint8_t> Region(int x1, int y1, int x2, int y2) {
        std::vector<std::uint8_t> r;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) r.push_back(static_cast<std::uint8_t>(GetPixel(x, y)));
        return r;
    }
    static std::vector<std::uint8_t> WaveBox() { return Region(200, 327, 370, 447); }
    static std::vector<std::uint8_t> UpResponse() { return Region(21, 122, 228, 160); }
};

TEST_F(FilterSetupTest, SixteenHarmonicsPutTheUpBarsEveryThirteenColumnsFrom27) {
    Script s;
    s.Call([] {
        for (int k = 1; k <= 16; ++k) {
            const int x = 27 + 13 * (k - 1);
            EXPECT_EQ(GetPixel(x, 123), 1) << "harmonic " << k;      // the column in blue
            EXPECT_EQ(GetPixel(x + 1, 140), 0) << "harmonic " << k;  // nothing between columns
        }
        EXPECT_EQ(GetPixel(27, 159), 11);   // harmonic 1 passes fully: a bar of 35 rows
        EXPECT_EQ(GetPixel(27, 124), 11);
        EXPECT_EQ(GetPixel(222, 150), 1);   // harmonic 16 is filtered out
        EXPECT_EQ(GetPixel(209, 164), 0);   // harmonic 15: a short tick only
        EXPECT_EQ(GetPixel(209, 162), 2);
        EXPECT_EQ(GetPixel(144, 162), 10);  // harmonic 10: the long tick (its end lies under the label)
        EXPECT_FALSE(InkIn(133, 165, 156, 172).Empty());  // and its label
        EXPECT_TRUE(AllInkIs(133, 165, 156, 172, 2));
        CheckShot("filter-setup");
    });
    Run(1, s);
}

TEST_F(FilterSetupTest, RightClickInTheTypeListSwitchesTheFilterOff) {
    Script s;
    HoldClick(s, 300, 140, kRightButton);
    s.Call([] {
        EXPECT_EQ(Filter(1)[0], 0);
        EXPECT_TRUE(AllInkIs(21, 122, 228, 174, 11));  // "Off" in both boxes, no bars
        EXPECT_FALSE(InkIn(108, 135, 140, 160).Empty());
        EXPECT_TRUE(AllInkIs(411, 122, 619, 174, 11));
        EXPECT_FALSE(InkIn(505, 135, 540, 160).Empty());
        EXPECT_TRUE(AllInkIs(400, 333, 570, 436, 1));  // an empty spectrum
        EXPECT_EQ(GetPixel(262, 47), 1);  // the bar behind the first entry
    });
    HoldClick(s, 300, 43 + 14 * 4 + 3);  // Band Pass 1
    s.Call([] {
        EXPECT_EQ(Filter(1)[0], 4);
        EXPECT_TRUE(AllInkIs(105, 125, 150, 158, 1));  // "Off" cleared; this band passes none of them
        EXPECT_EQ(GetPixel(27, 123), 1);
    });
    Run(1, s);
}

TEST_F(FilterSetupTest, IntensityRightClickStores255AndTheLeftEndZero) {
    Filter(1)[3] = 100;
    Script s;
    HoldClick(s, 60, 380, kRightButton);
    s.Call([] {
        EXPECT_EQ(Filter(1)[3], 255);
        EXPECT_EQ(GetPixel(152, 373), 10);  // thumb at 128 + 23 .. 128 + 25
    });
    HoldClick(s, 24, 380);
    Run(1, s);
    EXPECT_EQ(Filter(1)[3], 0);
}

TEST_F(FilterSetupTest, WithRealTimeOffTheWaveformWaitsForTheRelease) {
    gSettings.RealTimeOff = 1;
    std::vector<std::uint8_t> waveBefore, responseBefore;
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] {
        waveBefore = WaveBox();
        responseBefore = UpResponse();
    });
    s.MoveTo(72, 60).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    s.MoveTo(75, 60).WaitPasses(kHoldPasses);
    s.Call([&] {
        EXPECT_EQ(Filter(1)[1], 24);  // Round(15 / 160 x 255)
        EXPECT_NE(UpResponse(), responseBefore);
        EXPECT_EQ(WaveBox(), waveBefore);
    });
    s.Release().WaitPasses(kHoldPasses).Call([&] { EXPECT_NE(WaveBox(), waveBefore); });
    Run(1, s);
}

TEST_F(FilterSetupTest, WithRealTimeOnTheWaveformFollowsTheDrag) {
    std::vector<std::uint8_t> waveBefore;
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] { waveBefore = WaveBox(); });
    s.MoveTo(72, 60).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    s.MoveTo(75, 60).WaitPasses(kHoldPasses).Call([&] { EXPECT_NE(WaveBox(), waveBefore); });
    s.Release();
    Run(1, s);
}

TEST_F(FilterSetupTest, ArrowKeysReturnTheNeighbouringVoice) {
    const struct {
        int voice, scan, expected;
    } cases[] = {{1, kScanLeft, 16}, {16, kScanRight, 1}, {5, kScanLeft, 4}, {5, kScanRight, 6}};
    for (const auto& c : cases) {
        Script s;
        s.WaitPasses(kHoldPasses).ExtendedKey(c.scan);
        ScriptedDisplay run(s);
        EXPECT_EQ(FilterSetupScreen(c.voice), c.expected) << "voice " << c.voice;
    }
    Script s;
    ScriptedDisplay run(s.WaitPasses(kHoldPasses).Key(kKeyEsc));
    EXPECT_EQ(FilterSetupScreen(3), 0);
}

// The voice editor reopens the screen for the voice the arrow stepped to.
TEST_F(FilterSetupTest, TheVoiceEditorReopensTheScreenForVoiceOneAfterTheLast) {
    CurrentVoice = 16;
    Filter(16)[6] = 1;
    Filter(1)[6] = 1;
    Script s;
    s.WaitPasses(kHoldPasses).MoveTo(585, 460).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses).Release();
    s.WaitPasses(kHoldPasses).ExtendedKey(kScanRight).WaitPasses(kHoldPasses).Key('M');  // M on the reopened screen
    s.WaitPasses(kHoldPasses).Key(kKeyEsc).WaitPasses(kHoldPasses).Key(kKeyEsc);
    ScriptedDisplay run(s);
    VoiceEditor();
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(CurrentVoice, 1);
    EXPECT_EQ(Filter(1)[6], 0);
    EXPECT_EQ(Filter(16)[6], 1);
}

TEST_F(FilterSetupTest, KeyFBakesTheUpSettingsIntoTheAmplitudes) {
    gParams.Phases[0][6] = 40;
    Script s;
    ScriptedDisplay run(s.WaitPasses(kHoldPasses).Key('F'));
    EXPECT_EQ(FilterSetupScreen(1), 0);
    EXPECT_EQ(Filter(1)[0], 0);
    const int expected[8] = {255, 128, 84, 64, 51, 11, 0, 0};  // 200 / k through 1,1,1,1,1,0.25,0,0
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(gParams.Harmonics[0][k - 1], expected[k - 1]) << "harmonic " << k;
    EXPECT_EQ(gParams.Phases[0][6], 0);
}

TEST_F(FilterSetupTest, KeyFOnAFilterThatRemovesEveryHarmonicKeepsThem) {
    SetFilter(1, {4, 50, 50, 255, 0, 0, 1});  // passes harmonic 8 only
    MakeSounding(1, 4);
    gParams.Harmonics[0][7] = 0;
    Script s;
    ScriptedDisplay run(s.WaitPasses(kHoldPasses).Key('F'));
    FilterSetupScreen(1);
    EXPECT_EQ(Filter(1)[0], 0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(gParams.Harmonics[0][k - 1], 200 / k);
}

TEST_F(FilterSetupTest, SilentVoiceDrawsAFlatWaveformAndNoSpectrum) {
    for (auto& a : gParams.Harmonics[0]) a = 0;
    Script s;
    s.Call([] {
        const Ink wave = InkIn(200, 327, 369, 447);
        EXPECT_EQ(wave.top, 387);
        EXPECT_EQ(wave.bottom, 387);
        EXPECT_EQ(wave.count, 170);
        for (int x = 400; x <= 570; ++x)
            for (int y = 333; y <= 436; ++y) ASSERT_NE(GetPixel(x, y), 11) << x << "," << y;  // no amplitude bars
        EXPECT_EQ(GetPixel(410, 336), 1);
    });
    Run(1, s);
}

TEST_F(FilterSetupTest, KeyMTogglesTheScaleAndTheWord) {
    std::vector<std::uint8_t> before;
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] {
        before = WaveBox();
        EXPECT_FALSE(InkIn(75, 395, 120, 405).Empty());
        EXPECT_TRUE(AllInkIs(75, 395, 120, 405, 8));
    });
    s.Key('M').WaitPasses(kHoldPasses).Call([&] {
        EXPECT_EQ(Filter(1)[6], 0);
        EXPECT_TRUE(AllInkIs(75, 395, 120, 405, 11));
        EXPECT_NE(WaveBox(), before);
    });
    Run(1, s);
}

}  // namespace

namespace {

// A curve drag in REALTIME refreshes the displays from inside the curve's
// XOR drawing; they are still drawn in copy mode.
TEST_F(FilterSetupTest, RealTimeCurveDragRedrawsTheDisplaysInCopyMode) {
    Script s;
    s.MoveTo(20 + 2, 190).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    for (int y = 191; y <= 199; ++y) s.MoveTo(22, y).WaitPasses(kHoldPasses);  // an odd number of steps
    s.Call([] {
        EXPECT_EQ(gParams.FilterSetups[0].bytes[CurveBytes::Level(1)], 18);  // point 1 dragged to level 18
        EXPECT_EQ(GetPixel(410, 333), 1);                   // harmonic 1's column, not XORed away
        EXPECT_EQ(GetPixel(410, 436), 11);
    });
    s.Release();
    Run(1, s);
}

// The help redraws the screen but keeps the point the user grabbed: the
// display goes on showing the filter at that point.
TEST_F(FilterSetupTest, HelpKeepsTheGrabbedPointOfTheCurve) {
    EnvelopeRef c = FilterEnvelope(gParams, 1);
    c.SetPointCount(3);
    c.SetLevel(1, 0);
    c.SetLevel(2, 200);
    c.SetTime(2, 300);
    c.SetLevel(3, 100);
    c.SetTime(3, 300);
    TestWaveform atOpening{}, atPoint2{};
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] { atOpening = CurrentTestWaveform(); });
    s.MoveTo(20 + 300, 190 + 100).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    s.MoveTo(20 + 300, 190 + 105).WaitPasses(kHoldPasses).Release().WaitPasses(kHoldPasses);
    s.Call([&] {
        EXPECT_EQ(c.Level(2), 210);
        atPoint2 = CurrentTestWaveform();
        EXPECT_NE(atPoint2, atOpening);  // point 2 lies near the Down settings
    });
    s.ExtendedKey(kScanF1).WaitPasses(kHoldPasses).Call([&] { EXPECT_EQ(CurrentTestWaveform(), atPoint2); });
    Run(1, s);
}

}  // namespace
