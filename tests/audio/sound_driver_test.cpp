#include "audio/sound_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/preview.h"
#include "card_fixture.h"
#include "support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool AllEqual(const Bytes& b, std::size_t from, std::size_t to, std::uint8_t value) {
    return std::all_of(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to),
                       [value](std::uint8_t x) { return x == value; });
}

// The ring starts zero-filled and each half is refilled after it was played,
// so the first 1024 bytes are zeros and the fill follows without a gap.
TEST_F(CardTest, TestToneStreamStartsWith1024ZerosThenTheFill) {
    SetTestWaveform(SetupTestWaveform());
    gParams.Note = 48;
    StartTest();
    ASSERT_TRUE(SoundPlaying());
    EXPECT_EQ(capture->Rate(), 44100);
    EXPECT_EQ(capture->HalfFlag(), 1);
    const Bytes first = capture->Pump(512);
    EXPECT_EQ(capture->HalfFlag(), 0);  // names the half just played
    const Bytes rest = capture->Pump(1024 + 4096 - 512);
    EXPECT_EQ(capture->HalfFlag(), 1);
    const Bytes& played = capture->Captured();
    ASSERT_EQ(played.size(), 1024u + 4096u);
    EXPECT_TRUE(AllEqual(played, 0, 1024, 0));

    TestOscillators osc;
    SetTestIncrements(osc, NoteToFrequency(48), 44100, 1);
    Bytes expected(4096);
    TestFill(osc, SetupTestWaveform(), expected.data(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin() + 1024));
}

TEST_F(CardTest, StartProgramsTheCardAndMutesTheFirst70Ms) {
    gSettings.SampleRate = 11025;
    gSettings.SbPortChoice = 4;
    gSettings.SbIrqChoice = 5;
    StartTest();
    const SoundCardStatus s = CurrentSoundCardStatus();
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.testTone);
    EXPECT_EQ(s.timeConstant, 166);
    EXPECT_EQ(s.port, 0x240);
    EXPECT_EQ(s.irqLine, 7);
    const std::vector<std::string> expected = {"speaker off", "speaker on", "volume 0 0",
                                               "start 11025", "wait 70",    "volume 12 12"};
    const auto& events = capture->Events();
    ASSERT_GE(events.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(events.end() - static_cast<long>(expected.size()), events.end()),
              expected);
    EXPECT_EQ(MixerRead(kVolumeRegister), kStartVolume);
    EXPECT_TRUE(capture->SpeakerOn());
}

TEST_F(CardTest, StopIsHarmlessTwiceAndStopsTheTransfer) {
    StopPlayback();
    StartTest();
    StopPlayback();
    StopPlayback();
    EXPECT_FALSE(SoundPlaying());
    EXPECT_FALSE(capture->Playing());
    EXPECT_FALSE(capture->SpeakerOn());
    EXPECT_EQ(std::count(capture->Events().begin(), capture->Events().end(), "stop"), 1);
    EXPECT_TRUE(capture->Pump(512).empty());
}

// A start while playing re-initialises the source only: the phases start
// again, the card keeps its transfer and rate.
TEST_F(CardTest, StartWhilePlayingOnlyResetsTheSource) {
    SetTestWaveform(SetupTestWaveform());
    StartTest();
    capture->Pump(3000);
    ASSERT_NE(CurrentSoundCardStatus().oscillators.phase[0].integer, 0);
    gSettings.SampleRate = 22050;
    StartTest();
    const SoundCardStatus s = CurrentSoundCardStatus();
    EXPECT_EQ(s.oscillators.phase[0].integer, 0);
    EXPECT_EQ(s.oscillators.phase[0].fraction, 0);
    EXPECT_EQ(capture->Starts(), 1);
    EXPECT_EQ(capture->Rate(), 44100);
    EXPECT_EQ(s.timeConstant, 234);
}

TEST_F(CardTest, PreviewStreamIsTheHighBytesPlus128ThenSilence) {
    ScratchDir dir;
    const auto samples = RampSamples(12345);
    WriteSamples(dir.Path("p.smp"), samples);
    StartPreview(dir.Path("p.smp"));
    ASSERT_TRUE(CurrentSoundCardStatus().previewOpen);
    capture->Pump(1024 + samples.size() - 600);
    EXPECT_FALSE(CurrentSoundCardStatus().previewEnded);
    capture->Pump(600 + 2000);
    EXPECT_TRUE(CurrentSoundCardStatus().previewEnded);
    const Bytes& played = capture->Captured();
    ASSERT_EQ(played.size(), 1024 + samples.size() + 2000);
    EXPECT_TRUE(AllEqual(played, 0, 1024, 0));
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(played[1024 + i], PlayedByte(samples[i])) << "sample " << i;
    EXPECT_TRUE(AllEqual(played, 1024 + samples.size(), played.size(), 128));
    StopPlayback();
    EXPECT_FALSE(CurrentSoundCardStatus().previewOpen);
}

// The wait ends at once when there is no file to play, and the card plays
// silence meanwhile.
TEST_F(CardTest, MissingPreviewFilePlaysSilenceAndEndsTheWait) {
    StartPreview("/nonexistent/$preview.tmp");
    EXPECT_TRUE(SoundPlaying());
    EXPECT_FALSE(CurrentSoundCardStatus().previewOpen);
    const Bytes played = capture->Pump(2048);
    EXPECT_TRUE(AllEqual(played, 1024, 2048, 128));
    int polls = 0;
    PlayPreview("/nonexistent/$preview.tmp", [&] { return ++polls > 100; });
    EXPECT_EQ(polls, 1);
    EXPECT_FALSE(SoundPlaying());
}

TEST_F(CardTest, PlayPreviewWaitsUntilTheWholeFileWasPlayed) {
    ScratchDir dir;
    WriteSamples(dir.Path("p.smp"), RampSamples(3000));
    int polls = 0;
    PlayPreview(dir.Path("p.smp"), [&] {
        ++polls;
        capture->Pump(512);
        return polls > 1000;  // a safety net: the end comes long before
    });
    // Refill k reads samples 512(k - 1) to 512k - 1: the 6th passes the end.
    EXPECT_EQ(polls, 6);
    EXPECT_FALSE(SoundPlaying());
    EXPECT_FALSE(CurrentSoundCardStatus().previewOpen);
}

TEST_F(CardTest, EscEndsAPreviewAtOnce) {
    ScratchDir dir;
    WriteSamples(dir.Path("p.smp"), RampSamples(50000));
    int polls = 0;
    PlayPreview(dir.Path("p.smp"), [&] {
        capture->Pump(512);
        return ++polls == 3;
    });
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(SoundPlaying());
    EXPECT_FALSE(capture->Playing());
}

// Without a device nothing starts; a preview file is still opened, so the
// wait goes on until Esc.
TEST_F(CardTest, WithoutADeviceStartsDoNothingAndOnlyEscEndsTheWait) {
    Install(false);
    StartTest();
    EXPECT_FALSE(SoundPlaying());
    EXPECT_EQ(capture->Starts(), 0);
    ScratchDir dir;
    WriteSamples(dir.Path("p.smp"), RampSamples(10));
    int polls = 0;
    PlayPreview(dir.Path("p.smp"), [&] {
        EXPECT_TRUE(CurrentSoundCardStatus().previewOpen);
        return ++polls == 50;
    });
    EXPECT_EQ(polls, 50);
    EXPECT_FALSE(CurrentSoundCardStatus().previewOpen);
    EXPECT_EQ(capture->Starts(), 0);
}

TEST_F(CardTest, MixerVolumeReachesTheDevice) {
    MixerWrite(kVolumeRegister, 0x3A);
    EXPECT_EQ(MixerRead(kVolumeRegister), 0x3A);
    EXPECT_EQ(capture->Volume().left, 3);
    EXPECT_EQ(capture->Volume().right, 10);
    MixerWrite(0x22, 0x77);  // other registers are kept, without effect
    EXPECT_EQ(MixerRead(0x22), 0x77);
    EXPECT_EQ(capture->Volume().left, 3);
}

// The DSP's command stream: arguments are not taken for commands.
TEST_F(CardTest, DspCommandArgumentsAreNotCommands) {
    ASSERT_TRUE(DspReset(2));
    DspWrite(kDspSetTimeConstant);
    DspWrite(kDspSpeakerOn);  // the time constant D1h, not "speaker on"
    EXPECT_FALSE(capture->SpeakerOn());
    EXPECT_EQ(CurrentSoundCardStatus().timeConstant, kDspSpeakerOn);
    DspWrite(kDspSpeakerOn);
    EXPECT_TRUE(capture->SpeakerOn());
}

TEST_F(CardTest, ToggleStartsAndStopsTheTestToneAndStaysOffWithoutACard) {
    EXPECT_TRUE(ToggleTestTone());
    EXPECT_TRUE(CurrentSoundCardStatus().testTone);
    EXPECT_FALSE(ToggleTestTone());
    EXPECT_FALSE(capture->Playing());
    Install(false);
    EXPECT_FALSE(ToggleTestTone());
}

TEST_F(CardTest, ShutdownStopsPlaybackFirst) {
    StartTest();
    ASSERT_TRUE(SoundPlaying());
    ShutdownSound();
    EXPECT_FALSE(SoundPlaying());
    capture = nullptr;
}

// The desktop's audio under SDL's dummy driver (set by the test main): the
// device opens and closes. Nothing is waited for.
TEST(SdlSoundDevice, OpensAndClosesHeadless) {
    auto device = MakeSdlSoundDevice();
    if (!device->Available()) GTEST_SKIP() << "SDL has no audio driver here";
    struct Silence : SoundRefill {
        void Refill(std::uint8_t* half, std::size_t size) override { std::fill(half, half + size, 128); }
    } refill;
    ASSERT_TRUE(device->Start(22050, refill));
    EXPECT_TRUE(device->Playing());
    device->SetVolume({15, 15});
    device->Stop();
    EXPECT_FALSE(device->Playing());
}

}  // namespace
