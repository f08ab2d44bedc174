/*
 * Checks what a changed sound setting does to a playing tone, the stored settings and the card. A
 * new rate restarts the tone, a new port or line stops it, a new chorus alters it in flight, and
 * repeating the current rate or port leaves it alone. The capture device drives playback through
 * Pump and counts its starts, which tells a restart from a change in place.
 */
#include "audio/setup_reactions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "card_fixture.h"

namespace {

class SetupReactionsTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        SetTestWaveform(SetupTestWaveform());
        // Note 48 is 440 Hz; the increments expected below depend on it.
        gParams.Note = 48;
    }
};

TEST_F(SetupReactionsTest, NewRateRestartsAPlayingTestToneAtThatRate) {
    StartTest();
    capture->Pump(4096);
    EXPECT_TRUE(ChooseSampleRate(3));
    EXPECT_EQ(gSettings.SampleRateIndex, 3);
    EXPECT_EQ(gSettings.SampleRate, 22050);
    const SoundCardStatus s = CurrentSoundCardStatus();
    EXPECT_TRUE(s.testTone);
    // 256 - 1000000 div 22050 = 256 - 45.
    EXPECT_EQ(s.timeConstant, 211);
    // Starting a tone that still plays would only reset its source and keep the device's old rate,
    // so the second start shows that playback was stopped first.
    EXPECT_EQ(capture->Starts(), 2);
    EXPECT_EQ(capture->Rate(), 22050);
    EXPECT_EQ(s.oscillators.increment[0].integer, 5);  // 440 / 22050 x 256 = 5.108
}

TEST_F(SetupReactionsTest, SameRateLeavesTheToneAlone) {
    StartTest();
    EXPECT_FALSE(ChooseSampleRate(gSettings.SampleRateIndex));
    EXPECT_TRUE(SoundPlaying());
    EXPECT_EQ(capture->Starts(), 1);
}

TEST_F(SetupReactionsTest, NewRateWithNothingPlayingStartsNothing) {
    EXPECT_TRUE(ChooseSampleRate(10));
    EXPECT_EQ(gSettings.SampleRate, 96000);
    EXPECT_FALSE(SoundPlaying());
    EXPECT_EQ(capture->Starts(), 0);
}

TEST_F(SetupReactionsTest, NewPortOrLineStopsPlaybackAndTakesEffectAtTheNextStart) {
    StartTest();
    EXPECT_TRUE(ChooseSbPort(5));
    EXPECT_FALSE(SoundPlaying());
    // The status keeps the port of the last start until StartTest programs the card again.
    EXPECT_EQ(CurrentSoundCardStatus().port, 0x220);
    StartTest();
    EXPECT_TRUE(ChooseSbIrq(1));
    EXPECT_FALSE(SoundPlaying());
    StartTest();
    EXPECT_EQ(CurrentSoundCardStatus().port, 0x250);
    EXPECT_EQ(CurrentSoundCardStatus().irqLine, 3);
    EXPECT_FALSE(ChooseSbPort(5));
    EXPECT_TRUE(SoundPlaying());
}

// The chorus changes both increments between two refills: no restart, the
// phases run on, and the stream has no second run of start-up zeros.
TEST_F(SetupReactionsTest, NewChorusChangesAPlayingToneWithoutARestart) {
    StartTest();
    capture->Pump(3000);
    const SoundCardStatus was = CurrentSoundCardStatus();
    EXPECT_TRUE(ChooseTestChorus(4));
    const SoundCardStatus now = CurrentSoundCardStatus();
    EXPECT_EQ(now.oscillators.increment[0].fraction, 36319);
    // Chorus 4 detunes the second oscillator by 1.01: 2.5542 x 1.01 = 2.5797, and 0.5797 x 65536
    // gives the fraction.
    EXPECT_EQ(now.oscillators.increment[1].integer, 2);
    EXPECT_EQ(now.oscillators.increment[1].fraction, 37993);
    EXPECT_EQ(now.oscillators.phase[0].integer, was.oscillators.phase[0].integer);
    EXPECT_EQ(now.oscillators.phase[1].fraction, was.oscillators.phase[1].fraction);
    capture->Pump(20000);
    EXPECT_EQ(capture->Starts(), 1);
    const auto& played = capture->Captured();
    // A filled byte is at least 128 - 2 x 63 = 2, so a zero here could only come from another
    // start-up.
    EXPECT_EQ(std::count(played.begin() + 1024, played.end(), 0), 0);
    // The two oscillators drift apart: the tone beats.
    EXPECT_NE(CurrentSoundCardStatus().oscillators.phase[0].integer,
              CurrentSoundCardStatus().oscillators.phase[1].integer);
}

TEST_F(SetupReactionsTest, VolumeSliderReadsAndWritesMixerRegister4) {
    EXPECT_EQ(VolumeSliderPosition(), 48);  // 0xCC: 2 x 12 + 2 x 12
    MixerWrite(kVolumeRegister, 0x3A);
    EXPECT_EQ(VolumeSliderPosition(), 2 * 10 + 2 * 3);
    SetVolumeFromSlider(62);
    EXPECT_EQ(MixerRead(kVolumeRegister), 0xFF);
    // Each side gets a quarter of the position, rounded down: 62 gives 15, 3 gives 0 and 33 gives
    // 8.
    SetVolumeFromSlider(3);
    EXPECT_EQ(MixerRead(kVolumeRegister), 0);
    SetVolumeFromSlider(33);
    EXPECT_EQ(MixerRead(kVolumeRegister), 8 * 17);
    EXPECT_EQ(capture->Volume().left, 8);
    EXPECT_EQ(capture->Volume().right, 8);
}

}  // namespace
