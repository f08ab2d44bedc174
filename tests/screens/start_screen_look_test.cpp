// The start screen's look: shots with 16 and 32 voices, and the pixels the
// layout fixes (frames, button texts, the centre line of a silent voice).
#include <gtest/gtest.h>

#include "params/param_layout.h"
#include "screen_test_support.h"
#include "screens/global/start_screen.h"
#include "screens/global/voice_thumbnail.h"
#include "ui/message_box.h"

namespace {

void VoiceSamples() {
    MakeSounding(1, 1);
    MakeSounding(2, 8, 1);
    MakeSounding(3, 12, 2);
    gParams.VoiceFilter[2][FilterBytes::kShape] = 1;
    MakeSounding(4, 3, 3);
    gParams.TransformType[3] = 1;
    gParams.VoiceVolume[3] = -64;
    MakeSounding(5, 6, 4);
    gParams.TransformType[4] = 2;
    gParams.VoiceFilter[4][FilterBytes::kShape] = 1;
    gParams.VoiceAttackDepth[4] = 100;
    gParams.VoiceDecay[4] = 5;
    gParams.VoiceTremolo[4][TremoloBytes::kDepth] = 9;
    gParams.VoiceVibrato[4][VibratoBytes::kDepth] = 9;
    gParams.VoiceGlissando[4][GlissandoBytes::kAmount] = 0xF0;
    MakeSounding(6, 5, 5);
    gParams.VoiceDetune[5] = 32767;
    MakeSounding(7, 9, 6);
    MakeSounding(8, 2, 7);
    gParams.VoiceAttack[7] = 10;
    gParams.VoiceGlissando[7][GlissandoBytes::kAmount] = 3;
    MakeSounding(10, 3);
    gParams.Phases[9][1] = 64;
}

// Runs the start screen until it is drawn, shoots it, then answers "Q" / Ok.
void ShootStartScreen(const std::string& name) {
    Script s;
    s.MoveTo(630, 300).WaitPasses(10).Call([&] { CheckShot(name); }).Key('Q').WaitPasses(10).Key(13);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStartScreen(), 255);
}

}  // namespace

class StartScreenLook : public ScreenTest {};

TEST_F(StartScreenLook, SixteenVoices) {
    VoiceSamples();
    gParams.ResonanceParams[ResonanceBytes::kOn] = 1;
    gParams.FlangerParams[FlangerBytes::kEnvelopeDepth] = 5;
    ShootStartScreen("start-screen-16");
}

TEST_F(StartScreenLook, ThirtyTwoVoicesWithDots) {
    SetVoiceGrid(true);
    VoiceSamples();
    MakeSounding(32, 5, 1);
    gSettings.RealDraw = 0;
    gParams.SmoothingParams[SmoothingBytes::kOn] = 1;
    gParams.BandWidthParams[BandWidthBytes::kOn] = 1;
    ShootStartScreen("start-screen-32");
}
