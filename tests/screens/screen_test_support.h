// Shared pieces of the screen tests: a fresh parameter set and screen, a few
// sounding voices, scripted clicks held long enough for a whole poll pass,
// and shots of the screen checked against their stored checksums.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/settings.h"
#include "platform/display.h"
#include "platform/pointer.h"
#include "platform/scripted_display.h"
#include "screens/screen_state.h"
#include "support/screen_shots.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

// Passes a press is held: more than one poll pass of any screen (each
// mouse or key read is a pass of its own).
inline constexpr int kHoldPasses = 40;

inline Script& HoldClick(Script& s, int x, int y, unsigned buttons = kLeftButton) {
    return s.MoveTo(x, y).WaitPasses(kHoldPasses).Press(buttons).WaitPasses(kHoldPasses).Release().WaitPasses(
        kHoldPasses);
}

// Voice v gets harmonics 1..count with falling amplitudes.
inline void MakeSounding(int v, int count = 4, int shape = 0) {
    for (int k = 1; k <= count; ++k) gParams.Harmonics[v - 1][k - 1] = static_cast<std::uint8_t>(200 / k);
    gParams.VoiceShape[v - 1] = static_cast<std::uint8_t>(shape);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        MouseReset();
        ClearAllParams();
        gSettings.RealDraw = 1;
        CurrentVoice = 0;
        MarkedVoice = 0;
    }
};
