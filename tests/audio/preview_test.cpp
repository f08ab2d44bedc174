#include "audio/preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "card_fixture.h"
#include "params/param_layout.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/scripted_display.h"
#include "support/scratch_dir.h"
#include "synth/build_instrument.h"

namespace {

// Every global effect and modulation on.
void SwitchEveryGlobalEffectOn() {
    gParams.FlangerParams[FlangerBytes::kOn] = 1;
    gParams.SmoothingParams[SmoothingBytes::kOn] = 1;
    gParams.BandWidthParams[BandWidthBytes::kOn] = 1;
    gParams.ResonanceParams[ResonanceBytes::kOn] = 1;
    gParams.GlobalTremolo[TremoloBytes::kDepth] = 40;
    gParams.GlobalGlissando[GlissandoBytes::kAmount] = 1;
    gParams.GlobalVibrato[VibratoBytes::kDepth] = 30;
}

// Every byte of the set drawn at random (bytes the file does not keep, like
// the reserved block and the bytes past the name, included) except the
// signature; then a short, small instrument with every global effect and
// modulation on, so that a render takes little time.
void RandomParams(unsigned seed) {
    ClearAllParams();
    std::mt19937 random(seed);
    auto* bytes = reinterpret_cast<std::uint8_t*>(&gParams);
    for (std::size_t i = sizeof gParams.Signature; i < sizeof gParams; ++i)
        bytes[i] = static_cast<std::uint8_t>(random());
    gParams.InstrumentName[0] = 5;
    gParams.VoiceCount = 16;
    gParams.HarmonicCount = 32;
    gParams.SoundLength = 800;  // 0.3 s
    gParams.Note = 48;
    SwitchEveryGlobalEffectOn();
    gParams.GlobalDecay = 100;
    gParams.GlobalAttack = 50;
    gParams.GlobalAttackDepth = 60;
}

// The defaults with a few sounding voices, every global effect and
// modulation switched on, and junk in the bytes the file does not keep.
void AudibleParams() {
    ClearAllParams();
    gParams.SoundLength = 800;  // 0.3 s
    gParams.Note = 48;
    for (int v = 0; v < 5; ++v)
        for (int k = 0; k < 8; ++k) {
            gParams.Harmonics[v][k] = static_cast<std::uint8_t>(200 - 20 * k);
            gParams.Phases[v][k] = static_cast<std::int8_t>(10 * v + k);
        }
    SwitchEveryGlobalEffectOn();
    for (std::size_t i = 0; i < sizeof gParams.Reserved; ++i)
        gParams.Reserved[i] = static_cast<std::uint8_t>(i * 7 + 1);
    gParams.InstrumentName[40] = 0x5A;  // past the name's length
}

class PreviewTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        gSettings.SampleRateIndex = 1;
        gSettings.SampleRate = 11025;
        AudibleParams();
        UpdateNoteFrequency();
        before = gParams;
    }
    void ExpectUnchangedAndTidy() {
        EXPECT_EQ(std::memcmp(&gParams, &before, sizeof before), 0) << "parameter set changed";
        EXPECT_FALSE(FileExists(PreviewFilePath()));
        EXPECT_FALSE(SoundPlaying());
        EXPECT_FALSE(CurrentSoundCardStatus().previewOpen);
    }
    // The file holds the build's raw samples; the card played their high
    // bytes + 128 after its 1024 zeros. The wait ends once the reader has
    // passed the end, so the ring's last refills may not have been played.
    void ExpectFilePlayed(const std::vector<std::uint8_t>& file, long samples) {
        ASSERT_EQ(file.size(), static_cast<std::size_t>(samples) * 2);
        int loud = 0;
        for (std::size_t i = 1; i < file.size(); i += 2) loud += std::abs(static_cast<std::int8_t>(file[i])) > 16;
        EXPECT_GT(loud, 100) << "the preview rendered nearly silence";
        const auto& played = capture->Captured();
        ASSERT_GE(played.size() + kSoundRingSize, 1024 + file.size() / 2);
        for (std::size_t i = 1024; i < played.size(); ++i) {
            const std::size_t s = i - 1024;
            const std::uint8_t expected =
                s < file.size() / 2 ? static_cast<std::uint8_t>(static_cast<std::int8_t>(file[2 * s + 1]) + 128)
                                    : 128;
            ASSERT_EQ(played[i], expected) << "sample " << s;
        }
    }
    InstrumentParams before;
};

// A progress that can cancel the render and looks at the program's parameter
// set while the render runs.
struct WatchingProgress : BuildProgress {
    bool cancel = false;
    int polls = 0;
    InstrumentParams seen{};
    bool CancelRequested() override {
        if (polls++ == 0) seen = gParams;
        return cancel;
    }
};

TEST(IsolateVoice, Voice3AloneWithoutGlobalEffectsOrModulations) {
    RandomParams(3);
    gParams.VoiceCount = 16;
    gParams.HarmonicCount = 48;
    const InstrumentParams was = gParams;
    IsolateVoice(gParams, 3);
    const InstrumentParams& p = gParams;
    EXPECT_EQ(p.FlangerParams[FlangerBytes::kOn], 0);
    EXPECT_EQ(p.SmoothingParams[SmoothingBytes::kOn], 0);
    EXPECT_EQ(p.BandWidthParams[BandWidthBytes::kOn], 0);
    EXPECT_EQ(p.ResonanceParams[ResonanceBytes::kOn], 0);
    EXPECT_EQ(p.GlobalTremolo[TremoloBytes::kDepth], 0);
    EXPECT_EQ(p.GlobalGlissando[GlissandoBytes::kAmount], 0);
    EXPECT_EQ(p.GlobalVibrato[VibratoBytes::kDepth], 0);
    EXPECT_EQ(p.GlobalDecay, 0);
    EXPECT_EQ(p.GlobalAttack, 0);
    EXPECT_EQ(p.GlobalAttackDepth, 0);
    for (int v = 0; v < kMaxVoices; ++v)
        for (int k = 0; k < kMaxHarmonics; ++k) {
            const bool kept = v == 2 || k >= 48;
            EXPECT_EQ(p.Harmonics[v][k], kept ? was.Harmonics[v][k] : 0) << v << " " << k;
            EXPECT_EQ(p.Phases[v][k], kept ? was.Phases[v][k] : 0) << v << " " << k;
        }
    // Nothing else changes: the modulator bank, the voice's own settings, the
    // rest of each effect block.
    EXPECT_EQ(std::memcmp(p.ModHarmonics, was.ModHarmonics, sizeof p.ModHarmonics), 0);
    EXPECT_EQ(std::memcmp(p.FlangerParams + FlangerBytes::kOn + 1, was.FlangerParams + FlangerBytes::kOn + 1, sizeof p.FlangerParams - 1), 0);
    EXPECT_EQ(p.GlobalTremolo[TremoloBytes::kRate], was.GlobalTremolo[TremoloBytes::kRate]);
    EXPECT_EQ(p.GlobalTremolo[TremoloBytes::kDuration], was.GlobalTremolo[TremoloBytes::kDuration]);
    EXPECT_EQ(std::memcmp(&p.VoiceShape, &was.VoiceShape,
                          offsetof(InstrumentParams, GlobalAttack) - offsetof(InstrumentParams, VoiceShape)),
              0);
}

struct PreviewCase {
    const char* what;
    bool cancelRender;
    int escAtPoll;  // 0: never
};

class VoicePreviewKeeps : public PreviewTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(VoicePreviewKeeps, EveryByteAndRemovesItsFiles) {
    WatchingProgress progress;
    progress.cancel = GetParam().cancelRender;
    int polls = 0;
    const BuildResult r = VoicePreview(3, progress, [&] {
        capture->Pump(2048);
        return ++polls == GetParam().escAtPoll;
    });
    EXPECT_FALSE(r.error) << r.message;
    EXPECT_EQ(r.cancelled, GetParam().cancelRender);
    if (GetParam().escAtPoll != 0) {
        EXPECT_EQ(polls, GetParam().escAtPoll);
    }
    ExpectUnchangedAndTidy();
}

std::string CaseName(const ::testing::TestParamInfo<PreviewCase>& info) {
    std::string name = info.param.what;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VoicePreviewKeeps,
                         ::testing::Values(PreviewCase{"played to the end", false, 0},
                                           PreviewCase{"Esc while playing", false, 2},
                                           PreviewCase{"Esc during the render", true, 0}),
                         CaseName);

// The raw samples of p rendered as the preview renders them.
std::vector<std::uint8_t> RenderedAsPreview(const InstrumentParams& p) {
    ScratchDir dir;
    BuildSettings settings = BuildSettingsFrom(gSettings, gNoteFrequency);
    settings.WavOutput = false;
    BuildProgress quiet;
    EXPECT_FALSE(BuildInstrument(p, settings, dir.Path("direct.smp"), 1, quiet).error);
    return ReadFileOfSize(dir.Path("direct.smp"), {}).value_or(std::vector<std::uint8_t>{});
}

TEST_F(PreviewTest, VoicePreviewRendersTheVoiceAloneAndPlaysTheFile) {
    WatchingProgress progress;
    std::vector<std::uint8_t> file;
    const BuildResult r = VoicePreview(3, progress, [&] {
        if (file.empty()) file = ReadFileOfSize(PreviewFilePath(), {}).value_or(std::vector<std::uint8_t>{});
        capture->Pump(512);
        return false;
    });
    ASSERT_FALSE(r.error) << r.message;
    ASSERT_GT(progress.polls, 0);
    EXPECT_EQ(std::memcmp(&progress.seen, &before, sizeof before), 0) << "the set changed during the render";

    // The file is the render of voice 3 isolated, not of the whole set.
    InstrumentParams alone = before;
    IsolateVoice(alone, 3);
    EXPECT_TRUE(file == RenderedAsPreview(alone)) << "not the render of the voice alone";
    EXPECT_FALSE(file == RenderedAsPreview(before)) << "the render of the whole set";

    ExpectFilePlayed(file, r.samples);
    ExpectUnchangedAndTidy();
}

// A failed render leaves no file: nothing is played and the set is unchanged.
TEST_F(PreviewTest, VoicePreviewAfterAFailedRender) {
    // The preview file's place is taken by a directory, so the render cannot create it.
    ASSERT_EQ(::mkdir(PreviewFilePath().c_str(), 0700), 0);
    BuildProgress progress;
    int polls = 0;
    const BuildResult r = VoicePreview(1, progress, [&] { return ++polls > 100; });
    ::rmdir(PreviewFilePath().c_str());
    EXPECT_TRUE(r.error);
    EXPECT_EQ(polls, 1);
    ExpectUnchangedAndTidy();
}

TEST_F(PreviewTest, InstrumentPreviewPlaysTheWholeInstrumentAndChangesNothing) {
    WatchingProgress progress;
    std::vector<std::uint8_t> file;
    const BuildResult r = InstrumentPreview(progress, [&] {
        if (file.empty()) file = ReadFileOfSize(PreviewFilePath(), {}).value_or(std::vector<std::uint8_t>{});
        capture->Pump(512);
        return false;
    });
    ASSERT_FALSE(r.error) << r.message;
    EXPECT_EQ(std::memcmp(&progress.seen, &before, sizeof before), 0) << "the set changed during the render";
    EXPECT_TRUE(file == RenderedAsPreview(before)) << "not the render of the whole set";
    ExpectFilePlayed(file, r.samples);
    ExpectUnchangedAndTidy();
}

// Without a device the preview waits for Esc only.
TEST_F(PreviewTest, VoicePreviewWithoutADeviceEndsByEsc) {
    Install(false);
    BuildProgress progress;
    int polls = 0;
    VoicePreview(2, progress, [&] { return ++polls == 25; });
    EXPECT_EQ(polls, 25);
    ExpectUnchangedAndTidy();
}

// Reads keys as the progress screen does, and the window is closed during
// the render: the build takes the Esc that the close request queued.
struct ClosedDuringRender : BuildProgress {
    bool CancelRequested() override {
        RequestClose();
        return KeyWaiting() && ReadKey() == kKeyEsc;
    }
};

// With no device only Esc could end the wait, and the build took it: the
// close request itself must end the wait, or the program never closes.
TEST_F(PreviewTest, CloseRequestDuringTheRenderEndsTheWaitWithoutADevice) {
    Install(false);
    ScriptedDisplay run{Script()};
    ClosedDuringRender progress;
    BuildResult r;
    EXPECT_NO_THROW(r = VoicePreview(2, progress));
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(CloseRequested());
    ExpectUnchangedAndTidy();
}

// A close request while the file plays stops the preview and leaves its Esc
// queued, so that the screen leaves as well.
TEST_F(PreviewTest, CloseRequestWhilePlayingStopsAndLeavesTheEscForTheScreen) {
    ScriptedDisplay run(Script().WaitPasses(3).Close());
    BuildProgress progress;
    EXPECT_NO_THROW(VoicePreview(2, progress));
    EXPECT_TRUE(CloseRequested());
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), kKeyEsc);
    ExpectUnchangedAndTidy();
}

}  // namespace
