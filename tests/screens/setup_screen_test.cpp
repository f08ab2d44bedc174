// The setup screen driven by scripted presses: the harmonic and voice count
// rules of the right button, choices that are already selected, the rate
// change with and without a playing test tone, the test mode, the two knob
// sliders, the toggles, and F1 and back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "audio/setup_reactions.h"
#include "audio/sound_driver.h"
#include "audio/test_tone.h"
#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "platform/sound_device.h"
#include "screen_test_support.h"
#include "screens/setup/setup_screen.h"
#include "synth/build_types.h"
#include "ui/screen_probe.h"
#include "ui/screen_runner.h"

namespace {

// Presses the left or right button at (x, y), then leaves with Esc.
void PressOnSetup(int x, int y, unsigned buttons = kLeftButton) {
    Script s;
    HoldClick(s, x, y, buttons).Key(kKeyEsc);
    ScriptedDisplay run(s);
    SetupScreen();
    EXPECT_TRUE(run.Finished());
}

// Every voice's harmonics and phases 1..64 set, and the modulator banks too.
void FillEveryBank() {
    for (int v = 0; v < kMaxVoices; ++v)
        for (int k = 0; k < kMaxHarmonics; ++k) {
            // Each of the four banks gets a value of its own, none of them 0, so a check shows
            // which bank was touched and a cleared entry stands out.
            gParams.Harmonics[v][k] = 100;
            gParams.Phases[v][k] = 20;
            gParams.ModHarmonics[v][k] = 90;
            gParams.ModPhases[v][k] = 30;
        }
}

// The x of the harmonic count cell for 16, 32, 48 or 64.
int HarmonicCellX(int count) { return 10 + 17 * (count / 16 - 1) + 8; }

class SetupScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Must follow the base set-up: it replaces the settings as a whole, including the RealDraw
        // value written there, so that tests start from the defaults.
        gSettings = Settings{};
        UpdateNoteFrequency();
        auto device = std::make_unique<CaptureSoundDevice>(true);
        // The plain pointer is taken before the move, after which the unique_ptr is empty. It does
        // not own the device and is good until TearDown installs another.
        capture = device.get();
        InstallSoundDevice(std::move(device));
        // Written once the capture device is in place, to give every test the same starting level.
        // The volume test reads it back as slider position 48.
        MixerWrite(kVolumeRegister, kStartVolume);
    }
    void TearDown() override {
        // Playback ends before the device is exchanged, so no tone is left running on the capture
        // device when it is replaced.
        StopPlayback();
        InstallSoundDevice(MakeSilentSoundDevice());
        // Takes out the viewer that the help test installs, whose function would otherwise be
        // called in later tests.
        SetHelpViewer(nullptr);
        ScreenTest::TearDown();
    }
    CaptureSoundDevice* capture = nullptr;
};

}  // namespace

TEST_F(SetupScreenTest, HarmonicCountClearsHigherHarmonicsOnlyWithTheRightButton) {
    struct Case {
        int count;
        unsigned buttons;
        bool cleared;
    } cases[] = {{48, kLeftButton, false}, {48, kRightButton, true}, {16, kRightButton, true}, {64, kRightButton, false}};
    for (const Case& c : cases) {
        ClearAllParams();
        // The start count must differ from the one pressed, because pressing the chosen count does
        // nothing. 64 is therefore approached from 32 and the others from 64.
        gParams.HarmonicCount = c.count == 64 ? 32 : 64;
        FillEveryBank();
        PressOnSetup(HarmonicCellX(c.count), 55, c.buttons);
        EXPECT_EQ(gParams.HarmonicCount, c.count);
        // The first, a middle and the last voice, so clearing has to reach all 32, not just those
        // of the smaller grid.
        for (const int v : {0, 15, 31}) {
            const int kept = c.cleared ? c.count : kMaxHarmonics;
            EXPECT_EQ(gParams.Harmonics[v][kept - 1], 100) << c.count;
            EXPECT_EQ(gParams.Phases[v][kept - 1], 20) << c.count;
            // For 48, index 47 keeps its value while 48 and 63 are 0. A count of 64 has no higher
            // harmonics to clear, and its index 64 would lie outside the bank, so it must not get
            // in here.
            if (c.cleared) {
                EXPECT_EQ(gParams.Harmonics[v][c.count], 0) << c.count;
                EXPECT_EQ(gParams.Harmonics[v][63], 0) << c.count;
                EXPECT_EQ(gParams.Phases[v][c.count], 0) << c.count;
            }
            EXPECT_EQ(gParams.ModHarmonics[v][63], 90) << "the modulator bank stays";
            EXPECT_EQ(gParams.ModPhases[v][63], 30);
        }
    }
}

TEST_F(SetupScreenTest, TheHarmonicCountAlreadyChosenDoesNothingEvenWithTheRightButton) {
    gParams.HarmonicCount = 32;
    FillEveryBank();
    PressOnSetup(HarmonicCellX(32), 55, kRightButton);
    EXPECT_EQ(gParams.HarmonicCount, 32);
    // Harmonic 64 lies above the count, so it would be gone if the right button had been treated
    // as a new choice.
    EXPECT_EQ(gParams.Harmonics[4][63], 100);
}

TEST_F(SetupScreenTest, VoiceCountResetsVoices17To32WithTheRightButtonWhicheverCountItChooses) {
    struct Case {
        bool largeBefore;
        int x;
        unsigned buttons;
        int countAfter;
        bool reset;
    } cases[] = {
        {false, 15, kRightButton, 16, false},  // already chosen: nothing at all
        {false, 35, kRightButton, 32, true},
        {false, 35, kLeftButton, 32, false},
        {true, 15, kRightButton, 16, true},
        {true, 15, kLeftButton, 16, false},
    };
    for (const Case& c : cases) {
        ClearAllParams();
        // The choice and the grid are separate pieces of state and must agree before the screen
        // opens.
        gVoiceCountChoice = c.largeBefore ? 2 : 1;
        SetVoiceGrid(c.largeBefore);
        // Voice 20 stands for the upper half, which a reset empties, and voice 3 for the lower
        // half, which must survive.
        MakeSounding(20);
        MakeSounding(3);
        gParams.VoiceDetune[19] = 500;
        PressOnSetup(c.x, 95, c.buttons);
        EXPECT_EQ(gParams.VoiceCount, c.countAfter) << c.x;
        EXPECT_EQ(gVoiceCountChoice, c.countAfter == 32 ? 2 : 1);
        EXPECT_EQ(VoiceHasHarmonics(gParams, 20), !c.reset) << c.x << " " << c.buttons;
        // A reset takes the frequency offset back as well as the harmonics.
        EXPECT_EQ(gParams.VoiceDetune[19], c.reset ? 0 : 500);
        EXPECT_TRUE(VoiceHasHarmonics(gParams, 3)) << "voices 1 to 16 stay";
    }
}

TEST_F(SetupScreenTest, ANewRateRestartsAPlayingTestToneAndTheSameRateLeavesItAlone) {
    // Test on, then 44100 (already chosen), then 96000.
    Script s;
    // This only records the steps. The captured checks run later, inside SetupScreen, so anything
    // they refer to has to live until then.
    HoldClick(s, 340, 114).Call([&] {
        EXPECT_TRUE(CurrentSoundCardStatus().testTone);
        EXPECT_EQ(capture->Starts(), 1);
        EXPECT_EQ(capture->Rate(), 44100);
    });
    HoldClick(s, 160, 95).Call([&] { EXPECT_EQ(capture->Starts(), 1) << "the same rate: no restart"; });
    HoldClick(s, 160, 145).Call([&] {
        EXPECT_EQ(gSettings.SampleRateIndex, 10);
        EXPECT_EQ(gSettings.SampleRate, 96000);
        // A second start is the restart: the playing tone goes over to the new rate and the status
        // still reports it as on.
        EXPECT_EQ(capture->Starts(), 2);
        EXPECT_EQ(capture->Rate(), 96000);
        EXPECT_TRUE(CurrentSoundCardStatus().testTone);
        EXPECT_EQ(GetPixel(147, 141), 4) << "the bar behind 96000 Hz";
        // The bar has left the row of the old rate, 44100, so two rates are never marked together.
        EXPECT_EQ(GetPixel(147, 91), 0);
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    SetupScreen();
    EXPECT_TRUE(run.Finished());
    EXPECT_FALSE(SoundPlaying()) << "leaving stops the tone";
}

TEST_F(SetupScreenTest, ANewRateWithNothingPlayingStartsNothing) {
    PressOnSetup(160, 55);
    EXPECT_EQ(gSettings.SampleRate, 11025);
    EXPECT_EQ(capture->Starts(), 0);
}

TEST_F(SetupScreenTest, TestModeChangesBothIncrementsOfAPlayingToneWithoutARestart) {
    Script s;
    HoldClick(s, 340, 114);
    // Filled by the call below while the tone plays in its first mode, and read by the checks
    // after the mode click.
    FixedPhase before[2];
    s.Call([&] {
        const SoundCardStatus st = CurrentSoundCardStatus();
        before[0] = st.oscillators.increment[0];
        before[1] = st.oscillators.increment[1];
    });
    HoldClick(s, 495, 83).Call([&] {
        EXPECT_EQ(gSettings.TestChorus, 4);
        const SoundCardStatus st = CurrentSoundCardStatus();
        EXPECT_TRUE(st.testTone);
        // Still the one start from switching the tone on, so the new increments reached the
        // oscillators while they were running.
        EXPECT_EQ(capture->Starts(), 1);
        TestOscillators expected;
        // The expected increments come from the same function for mode 4, so this checks that they
        // arrive in the player, not how they are calculated.
        SetTestIncrements(expected, gNoteFrequency, gSettings.SampleRate, 4);
        EXPECT_EQ(st.oscillators.increment[1].integer, expected.increment[1].integer);
        EXPECT_EQ(st.oscillators.increment[1].fraction, expected.increment[1].fraction);
        // The second oscillator carries the change. Without this line the test would also pass if
        // the mode had been 4 from the start.
        EXPECT_NE(st.oscillators.increment[1].fraction, before[1].fraction);
        EXPECT_EQ(st.oscillators.increment[0].fraction, before[0].fraction);
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    SetupScreen();
    EXPECT_TRUE(run.Finished());
}

TEST_F(SetupScreenTest, ThePortAndLineListsStoreTheChoiceAndStopPlayback) {
    Script s;
    HoldClick(s, 340, 114);
    HoldClick(s, 350, 92).Call([&] {
        EXPECT_EQ(gSettings.SbPortChoice, 5);
        EXPECT_FALSE(SoundPlaying());
        // The tone is stopped by the list and not by its own toggle, so the toggle's label has to
        // be drawn again as a consequence.
        EXPECT_TRUE(AllInkIs(330, 109, 370, 120, 2)) << "the toggle's label in its stopped colour";
    });
    HoldClick(s, 400, 52).Call([&] { EXPECT_EQ(gSettings.SbIrqChoice, 1); });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    SetupScreen();
    EXPECT_TRUE(run.Finished());
}

TEST_F(SetupScreenTest, TheMouseKnobsEndsGiveRatios2And32) {
    struct Case {
        int y;
        int sensitivity;
    } cases[] = {{48, 2}, {109, 32}, {80, 18}};
    for (const Case& c : cases) {
        // The knob moves two pixels a step: y = 80 gives 18 and y = 48, 32 pixels higher, gives 2.
        // So 15 puts it at y = 74, which is 110 - 36, where the checks below look for what the old
        // knob left behind.
        gSettings.MouseSensitivity = 15;
        PressOnSetup(550, c.y);
        EXPECT_EQ(gSettings.MouseSensitivity, c.sensitivity) << c.y;
        EXPECT_EQ(GetPixel(546, c.y), 10) << "the knob at its new place";
        EXPECT_EQ(GetPixel(550, 110 - 36), 9) << "the old knob erased, the line drawn again";
        EXPECT_EQ(GetPixel(546, 110 - 36), 0);
    }
}

TEST_F(SetupScreenTest, TheVolumeKnobSetsMixerRegister4AndTheDeviceLevel) {
    EXPECT_EQ(VolumeSliderPosition(), 48);
    PressOnSetup(450, 110 - 60);
    // Four pixels make one level: 60 gives 15, 10 gives 2 and 1 gives 0. Multiplying by 17 puts
    // the level into both halves of the byte, one for each side: 2 x 17 is hexadecimal 22.
    EXPECT_EQ(MixerRead(kVolumeRegister), 15 * 17);
    EXPECT_EQ(capture->Volume().left, 15);
    PressOnSetup(450, 110 - 10);
    EXPECT_EQ(MixerRead(kVolumeRegister), 2 * 17);
    EXPECT_EQ(capture->Volume().left, 2);
    EXPECT_EQ(capture->Volume().right, 2);
    PressOnSetup(450, 109);
    EXPECT_EQ(MixerRead(kVolumeRegister), 0);
}

TEST_F(SetupScreenTest, EachToggleFlipsOncePerPress) {
    Script s;
    // Each press is held for 40 passes, so a toggle that reacted on every pass while the button is
    // down would flip many times.
    HoldClick(s, 260, 40);
    HoldClick(s, 260, 65);
    HoldClick(s, 260, 95).Call([] {
        EXPECT_EQ(gSettings.RealTimeOff, 1);
        EXPECT_EQ(gSettings.RealDraw, 0);
        EXPECT_EQ(gSettings.WavOutput, 0);
    });
    // The second press on the same toggle brings WavOutput back to 1, the value checked after the
    // run.
    HoldClick(s, 260, 95);
    HoldClick(s, 100, 100);  // "High"
    HoldClick(s, 160, 145);  // 96000 Hz
    s.Key(kKeyEnter);
    ScriptedDisplay run(s);
    SetupScreen();
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(gSettings.WavOutput, 1);
    EXPECT_EQ(gSettings.HighQuality, 1);
    const BuildSettings build = BuildSettingsFrom(gSettings, gNoteFrequency);  // what every build uses from now on
    EXPECT_EQ(build.SampleRateIndex, 10);
    EXPECT_TRUE(build.HighQuality);
    EXPECT_TRUE(build.WavOutput);
}

TEST_F(SetupScreenTest, AfterHelpTheScreenIsCompleteAndTheTestWaveformIsTheFixedOne) {
    SetHelpViewer([](int topic) {
        EXPECT_EQ(topic, 7);
        // The viewer spoils both things the setup screen depends on, the picture and the test
        // waveform, so coming back has to restore them.
        FillBox(0, 0, 639, 479, 5);
        TestWaveform other{};
        other.fill(3);
        SetTestWaveform(other);
    });
    TestWaveform editors{};
    editors.fill(-40);
    SetTestWaveform(editors);  // as an editor left it
    std::vector<std::uint8_t> before;
    Script s;
    s.WaitPasses(kHoldPasses).Call([&] {
        EXPECT_TRUE(CurrentTestWaveform() == SetupTestWaveform()) << "opening fills the fixed waveform";
        // The reference picture is taken from the running screen before F1 and compared pixel by
        // pixel after the return.
        before = Snapshot();
    });
    s.ExtendedKey(kScanF1).WaitPasses(kHoldPasses).Call([&] {
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_TRUE(CurrentTestWaveform() == SetupTestWaveform());
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    SetupScreen();
    EXPECT_TRUE(run.Finished());
}

TEST_F(SetupScreenTest, ExitStopsTheToneAndLeaves) {
    Script s;
    HoldClick(s, 340, 114).Call([] { EXPECT_TRUE(SoundPlaying()); });
    s.MoveTo(20, 120).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses).Release();
    ScriptedDisplay run(s);
    SetupScreen();  // the release over Exit leaves; a screen that stayed would exhaust the script
    EXPECT_FALSE(SoundPlaying());
    // Checked after the screen has closed, so the stored shot is of the picture it leaves behind,
    // with the tone stopped.
    CheckShot("setup-screen");
}
