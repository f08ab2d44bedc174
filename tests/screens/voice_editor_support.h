// Running the real voice editor under a script.
#pragma once

#include <cstring>

#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/voice/voice_editor.h"
#include "audio/sound_driver.h"
#include "params/voice_routines.h"
#include "screens/voice/waveform_view.h"

// Passes a scripted step is held so that the editor sees it on a pass of its own.
inline constexpr int kStep = kHoldPasses;

class VoiceEditorTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        FreshParams(16);
        gSettings.RealTimeOff = 0;
        CurrentVoice = 1;
    }

    // The default parameter set with voice 1 silent.
    static void FreshParams(int harmonicCount) {
        ClearAllParams();
        gParams.HarmonicCount = static_cast<std::uint8_t>(harmonicCount);
        gParams.Harmonics[0][0] = 0;
    }

    // Runs the editor with the script followed by Esc; returns its code.
    static int RunEditor(Script s) {
        s.WaitPasses(kStep).Key(kKeyEsc);
        ScriptedDisplay run(s);
        const int code = VoiceEditor();
        EXPECT_TRUE(run.Finished());
        return code;
    }

    // Runs the editor with exactly this script (which must leave it).
    static int RunEditorUntilLeft(const Script& s) {
        ScriptedDisplay run(s);
        return VoiceEditor();
    }

    static std::uint8_t& Amp(int v, int k) { return gParams.Harmonics[v - 1][k - 1]; }
    static std::int8_t& Phase(int v, int k) { return gParams.Phases[v - 1][k - 1]; }
};

// A drag of the pointer along a column or a row, one pixel per step, each
// step held long enough for a pass of the editor.
inline Script& DragVertically(Script& s, int x, int fromY, int toY, unsigned buttons = kLeftButton) {
    s.MoveTo(x, fromY).WaitPasses(kStep).Press(buttons).WaitPasses(kStep);
    const int step = toY >= fromY ? 1 : -1;
    for (int y = fromY + step; y != toY + step; y += step) s.MoveTo(x, y).WaitPasses(kStep);
    return s.Release().WaitPasses(kStep);
}

inline Script& DragHorizontally(Script& s, int y, int fromX, int toX, unsigned buttons = kLeftButton,
                                int stride = 1) {
    s.MoveTo(fromX, y).WaitPasses(kStep).Press(buttons).WaitPasses(kStep);
    const int step = toX >= fromX ? stride : -stride;
    for (int x = fromX + step; step > 0 ? x <= toX : x >= toX; x += step) s.MoveTo(x, y).WaitPasses(kStep);
    return s.Release().WaitPasses(kStep);
}
