// What the screen runner mends for a user, through the real start screen and
// voice editor under the main loop: a press carries over into no screen it
// opens, a pass reads the pointer and its buttons once, and a sweep faster
// than the picture is shown still reaches every bar it crosses.
#include <gtest/gtest.h>

#include <cstring>

#include "params/instrument_params.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "platform/scripted_display.h"
#include "screens/screen_test_support.h"
#include "screens/global/voice_thumbnail.h"
#include "screens/screen_state.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/voice_editor.h"
#include "shell/screen_dispatch.h"
#include "ui/drawing.h"
#include "ui/mouse.h"

namespace {

class ScreenRunnerMends : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gSettings.RealTimeOff = 0;
        for (int v = 1; v <= 16; ++v) {
            for (int k = 1; k <= 16; ++k) gParams.Harmonics[v - 1][k - 1] = static_cast<std::uint8_t>(10 * k);
        }
    }
};

// Quits the program from the start screen.
Script& Quit(Script& s) { return s.WaitPasses(20).Key('q').WaitPasses(20).Key(kKeyEnter); }

std::array<std::uint8_t, kMaxHarmonics> VoiceBytes(int v) {
    std::array<std::uint8_t, kMaxHarmonics> bytes{};
    std::memcpy(bytes.data(), gParams.Harmonics[v - 1], kMaxHarmonics);
    return bytes;
}

}  // namespace

TEST_F(ScreenRunnerMends, AClickOnACellOpensTheVoiceWithoutEditingIt) {
    const VoiceGrid grid = GridForVoiceCount(16);
    // The cell of voice 3, where the editor has the amplitude bars.
    const int x = grid.X0(2) + 50;
    const int y = grid.Y0(2) + 20;
    ASSERT_EQ(grid.CellAt(x, y), 2);  // cells count from 0
    for (const int ms : {20, 150, 400}) {
        const auto before = VoiceBytes(3);
        const std::int8_t phaseBefore = gParams.Phases[2][6];
        int openVoice = 0;
        Script s;
        s.WaitPasses(20).MoveTo(x, y).Press().WaitMs(ms).Call([&] { openVoice = CurrentVoice; }).Release();
        s.WaitPasses(40).Key(kKeyEsc);
        ScriptedDisplay run(Quit(s));
        RunMainLoop(ProgramScreens());
        EXPECT_TRUE(run.Finished());
        EXPECT_EQ(openVoice, 3) << ms << " ms";
        EXPECT_EQ(VoiceBytes(3), before) << ms << " ms";
        EXPECT_EQ(gParams.Phases[2][6], phaseBefore);
    }
}

TEST_F(ScreenRunnerMends, ARightClickOnTheStepButtonStepsOneVoice) {
    for (const int ms : {100, 200, 600}) {
        int reached = 0;
        CurrentVoice = 1;
        Script s;
        s.WaitPasses(20).MoveTo(253, 457).Press(kRightButton).WaitMs(ms).Release().WaitPasses(40);
        s.Call([&] { reached = CurrentVoice; }).Key(kKeyEsc);
        ScriptedDisplay run(s);
        while (CurrentVoice != 0) CurrentVoice = static_cast<std::uint16_t>(VoiceEditor());
        EXPECT_TRUE(run.Finished());
        EXPECT_EQ(reached, 2) << ms << " ms";
    }
}

TEST_F(ScreenRunnerMends, ARightDragReleasedBetweenTwoReadsWritesNoLeftValue) {
    // With REALTIME off the amplitude drag reads the pointer again inside its
    // pass; a release anywhere along the drag must never look like a left drag.
    gSettings.RealTimeOff = 1;
    for (int releaseAfter = 1; releaseAfter <= 24; ++releaseAfter) {
        for (int k = 1; k <= 16; ++k) gParams.Harmonics[0][k - 1] = 200;
        CurrentVoice = 1;
        const VoiceEditorState geometry = [] {
            VoiceEditorState st;
            ResetEditorState(st, 1);
            return st;
        }();
        Script s;
        s.WaitPasses(20).MoveTo(HarmonicColumn(geometry.bars, 1), 120).Press(kRightButton);
        for (int k = 1; k <= 16; ++k) {
            s.MoveTo(HarmonicColumn(geometry.bars, k), 120).WaitPasses(1);
            if (k == releaseAfter % 16 + 1) s.Release();
        }
        s.Release().WaitPasses(40).Key(kKeyEsc);
        ScriptedDisplay run(s);
        VoiceEditor();
        for (int k = 1; k <= 16; ++k) {
            const int a = gParams.Harmonics[0][k - 1];
            EXPECT_TRUE(a == 0 || a == 200) << "harmonic " << k << " got " << a << " (release " << releaseAfter << ")";
        }
    }
}

TEST_F(ScreenRunnerMends, AFastSweepSetsEveryHarmonicItCrosses) {
    for (const int realTimeOff : {0, 1}) {
        gSettings.RealTimeOff = static_cast<std::uint8_t>(realTimeOff);
        gParams.HarmonicCount = 64;
        for (int k = 1; k <= 64; ++k) gParams.Harmonics[0][k - 1] = 0;
        gParams.Harmonics[0][0] = 255;
        CurrentVoice = 1;
        VoiceEditorState st;
        ResetEditorState(st, 1);
        const int first = HarmonicColumn(st.bars, 1);
        const int last = HarmonicColumn(st.bars, 64);
        Script s;
        s.WaitPasses(20).MoveTo(first, 100).Press();
        // One pixel a millisecond: 1000 pixels a second.
        for (int x = first; x <= last; ++x) s.MoveTo(x, 100).WaitMs(1);
        s.Release().WaitPasses(40).Key(kKeyEsc);
        ScriptedDisplay run(s);
        VoiceEditor();
        // Row 100 is head offset 50 (offset 0 at row 50).
        const int expected = AmplitudeForHeadOffset(50);
        int set = 0;
        for (int k = 1; k <= 64; ++k) set += gParams.Harmonics[0][k - 1] == expected;
        EXPECT_EQ(set, 64) << "REALTIME " << (realTimeOff == 0 ? "on" : "off");
    }
}
