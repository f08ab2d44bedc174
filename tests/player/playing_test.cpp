// How notes play: release, stealing, velocity, a key pressed before it is
// rendered, and the move of sounding notes to a new state.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "player/key_map.h"
#include "player/velocity_curve.h"
#include "player_test_support.h"

namespace {

constexpr double kRate = 44100;
constexpr int kC4 = 36;  // key of C-4

// A player with every key of `state` ready.
std::unique_ptr<Player> ReadyPlayer(const InstrumentStatePtr& state, PlayerConfig config = TestConfig(kRate)) {
    auto player = std::make_unique<Player>(config);
    player->SetState(state);
    EXPECT_TRUE(player->WaitUntilReady(60));
    return player;
}

// The organ with other harmonics: a different sound of the same length.
InstrumentStatePtr EditedOrgan() {
    InstrumentParams p = ExampleParams("organ");
    for (int v = 0; v < kMaxVoices; ++v)
        for (int k = 0; k < kMaxHarmonics; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(p.Harmonics[v][k] / 2 + (k % 3) * 40);
    return MakeInstrumentState(p, Settings{});
}

// A state whose keys take long to render: 32 filtered voices of 64 harmonics,
// 25 s long (an eighth of that: a tenth of a second and more to render).
InstrumentStatePtr SlowState(std::uint16_t length = 65535) {
    InstrumentParams p = DefaultParams();
    p.VoiceCount = 32;
    p.HarmonicCount = 64;
    p.SoundLength = length;
    for (int v = 0; v < 32; ++v) {
        for (int k = 0; k < 64; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(255 - 3 * k);
        p.VoiceDetune[v] = static_cast<std::int16_t>(v * 700 - 11000);
        p.VoiceFilter[v][0] = 1;
        p.VoiceFilter[v][1] = 0;
        p.VoiceFilter[v][3] = 255;
    }
    return MakeInstrumentState(p, Settings{});
}

TEST(PlayerRelease, NoteOffFadesWithinTheReleaseTimeWithNoStepLargerThanTheNotesOwn) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const std::vector<std::int16_t> note = KeySamples(organ, kC4, kRate);
    for (double release : {0.002, 0.03, 0.25}) {
        SCOPED_TRACE(release);
        PlayerConfig config = TestConfig(kRate);
        config.releaseSeconds = release;
        auto player = ReadyPlayer(organ, config);
        player->NoteOn(MidiNoteOfKey(kC4), 127);
        std::vector<float> out;
        Play(*player, out, 30000);
        player->NoteOff(MidiNoteOfKey(kC4));
        Play(*player, out, 30000, 100);
        const auto releaseFrames = static_cast<std::size_t>(std::ceil(release * kRate));
        for (std::size_t i = 30000 + releaseFrames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
        EXPECT_EQ(player->ActiveVoices(), 0);
        EXPECT_LE(LargestStep(out, 29990), LargestStep(note));
        // It fades: the last quarter of the release is quieter than the first.
        float first = 0, last = 0;
        for (std::size_t i = 0; i < releaseFrames / 4; ++i) {
            first = std::max(first, std::fabs(out[30000 + i]));
            last = std::max(last, std::fabs(out[30000 + releaseFrames - 1 - i]));
        }
        EXPECT_LT(last, 0.5f * first);
    }
}

TEST(PlayerRelease, ThePedalHoldsNoteOffsUntilItRises) {
    auto player = ReadyPlayer(ExampleState("organ"));
    player->Controller(64, 100);
    player->NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> out;
    Play(*player, out, 1000);
    player->NoteOff(MidiNoteOfKey(kC4));
    Play(*player, out, 20000);
    EXPECT_EQ(player->ActiveVoices(), 1);
    player->Controller(64, 0);
    Play(*player, out, 5000);
    EXPECT_EQ(player->ActiveVoices(), 0);
}

TEST(PlayerRelease, AllSoundOffAndAllNotesOffSilenceEverythingWithinTheStealFade) {
    for (int controller : {120, 123}) {
        SCOPED_TRACE(controller);
        auto player = ReadyPlayer(ExampleState("organ"));
        player->Controller(64, 127);
        for (int k = 10; k < 20; ++k) player->NoteOn(MidiNoteOfKey(k), 100);
        std::vector<float> out;
        Play(*player, out, 4096);
        player->Controller(controller, 0);
        Play(*player, out, 4096);
        const auto fade = static_cast<std::size_t>(std::ceil(kStealFadeSeconds * kRate));
        for (std::size_t i = 4096 + fade; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
        EXPECT_EQ(player->ActiveVoices(), 0);
    }
}

TEST(PlayerPolyphony, The33rdNoteStealsTheOldest) {
    const InstrumentStatePtr organ = ExampleState("organ");
    auto player = ReadyPlayer(organ);
    std::vector<std::vector<std::int16_t>> keys;
    for (int k = 0; k <= 32; ++k) keys.push_back(KeySamples(organ, k, kRate));
    constexpr std::size_t kGap = 64;  // note k starts at frame k x 64
    std::vector<float> out;
    for (int k = 0; k <= 32; ++k) {
        player->NoteOn(MidiNoteOfKey(k), 127);
        Play(*player, out, kGap);
    }
    EXPECT_EQ(player->ActiveVoices(), 33);  // the oldest fading
    Play(*player, out, 4000);
    EXPECT_EQ(player->ActiveVoices(), 32);
    // After the fade the output is the sum of notes 1..32: note 0 was stolen.
    const std::size_t from = 33 * kGap + static_cast<std::size_t>(kStealFadeSeconds * kRate) + 1;
    for (std::size_t i = from; i < out.size(); i += 7) {
        double want = 0;
        for (std::size_t k = 1; k <= 32; ++k) want += keys[k][i - k * kGap] / 32768.0;
        ASSERT_NEAR(out[i], want, 1e-4) << i;
    }
}

TEST(PlayerVelocity, VelocityScalesTheLevelByItsSquare) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const std::vector<std::int16_t> note = KeySamples(organ, kC4, kRate);
    EXPECT_EQ(VelocityGain(127), 1.0f);
    for (int velocity : {1, 64, 100}) {
        auto player = ReadyPlayer(organ);
        player->NoteOn(MidiNoteOfKey(kC4), velocity);
        std::vector<float> out;
        Play(*player, out, 5000);
        const double gain = (velocity / 127.0) * (velocity / 127.0);
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], note[i] / 32768.0 * gain, 1e-6) << i;
    }
}

// A level change moves over kLevelRampSeconds, across blocks, and lands
// exactly on the new level; setting the level it has changes no sample.
TEST(PlayerLevel, ALevelChangeRampsAndLandsOnTheNewLevel) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const std::vector<std::int16_t> note = KeySamples(organ, kC4, kRate);
    auto player = ReadyPlayer(organ);
    player->SetLevel(1.0f);
    player->NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> out;
    Play(*player, out, 5000);
    player->SetLevel(0.25f);
    Play(*player, out, 10000, 100);  // blocks shorter than the ramp
    const auto ramp = static_cast<std::size_t>(std::round(kLevelRampSeconds * kRate));
    for (std::size_t i = 0; i < 5000; ++i) ASSERT_EQ(out[i], note[i] / 32768.0f) << i;
    float gain = 1.0f;
    for (std::size_t i = 5000; i < 5000 + ramp; ++i) {
        if (std::abs(note[i]) < 200) continue;  // a gain is read from the larger samples only
        const float g = out[i] / (note[i] / 32768.0f);
        ASSERT_LT(g, gain + 1e-4f) << i;
        ASSERT_GT(g, 0.25f - 1e-4f) << i;
        if (gain == 1.0f) {
            EXPECT_GT(g, 0.9f) << "the level jumped at " << i;
        }
        gain = g;
    }
    EXPECT_LT(gain, 0.5f);
    for (std::size_t i = 5000 + ramp; i < out.size(); ++i) ASSERT_EQ(out[i], note[i] / 32768.0f * 0.25f) << i;
    EXPECT_LE(LargestStep(out), LargestStep(note));
}

// An event between two Process calls of one host block takes effect at its
// frame, and splitting a block changes no sample.
TEST(PlayerBlocks, AnEventInsideABlockStartsAtItsFrame) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const std::vector<std::int16_t> note = KeySamples(organ, kC4, kRate);
    auto split = ReadyPlayer(organ);
    auto whole = ReadyPlayer(organ);
    split->NoteOn(MidiNoteOfKey(kC4 + 4), 90);
    whole->NoteOn(MidiNoteOfKey(kC4 + 4), 90);
    std::vector<float> a(512), b(512);
    split->Process(a.data(), 37);
    split->NoteOn(MidiNoteOfKey(kC4), 127);
    split->Process(a.data() + 37, 512 - 37);
    whole->Process(b.data(), 37);
    whole->NoteOn(MidiNoteOfKey(kC4), 127);
    for (std::size_t at = 37; at < 512; at += 25) whole->Process(b.data() + at, std::min<std::size_t>(25, 512 - at));
    EXPECT_EQ(a, b);
    // The note alone: silence before its frame, its samples from there.
    auto alone = ReadyPlayer(organ);
    std::vector<float> c(512);
    alone->Process(c.data(), 37);
    alone->NoteOn(MidiNoteOfKey(kC4), 127);
    alone->Process(c.data() + 37, 512 - 37);
    for (std::size_t i = 0; i < 37; ++i) ASSERT_EQ(c[i], 0.0f);
    for (std::size_t i = 37; i < 512; ++i) ASSERT_EQ(c[i], note[i - 37] / 32768.0f) << i;
}

TEST(PlayerKeys, NotesOutsideTheKeyboardAreIgnored) {
    auto player = ReadyPlayer(ExampleState("organ"));
    for (int note : {0, 23, 96, 127}) player->NoteOn(note, 127);
    std::vector<float> out;
    Play(*player, out, 512);
    EXPECT_EQ(player->ActiveVoices(), 0);
    for (float x : out) ASSERT_EQ(x, 0.0f);
}

TEST(PlayerKeys, AKeyPressedBeforeItIsReadyStartsFromItsBeginningWhenRendered) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const std::vector<std::int16_t> note = KeySamples(organ, kC4, kRate);
    PlayerConfig config = TestConfig(kRate);
    config.threads = 1;
    Player player(config);
    player.SetState(SlowState());  // keeps the one thread busy for a while
    player.SetState(organ);
    player.NoteOn(MidiNoteOfKey(kC4), 127);  // before the audio thread has any state
    std::vector<float> out;
    for (int block = 0; block < 4; ++block) {
        Play(player, out, 256);
        if (player.KeysReady() == 0) {
            EXPECT_EQ(out.back(), 0.0f);
        }
    }
    ASSERT_TRUE(player.WaitUntilReady(120));
    Play(player, out, 256);  // the note has started by the end of this block
    const auto first = std::find_if(out.begin(), out.end(), [](float x) { return x != 0.0f; });
    ASSERT_NE(first, out.end());
    // A waiting note starts at the start of a block.
    const std::size_t start = static_cast<std::size_t>(first - out.begin()) / 256 * 256;
    Play(player, out, 10000);
    for (std::size_t i = start; i < out.size(); ++i) ASSERT_EQ(out[i], note[i - start] / 32768.0f) << i;
}

// Plays blocks until the key count of the latest state reaches `keys`
// (waiting for the render threads, not for a time).
void WaitForKeys(Player& player, int keys) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (player.KeysReady() < keys && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(player.KeysReady(), keys);
}

// A note-on after the audio thread took a new state whose key is not ready:
// the note sounds at once with the old state's key, sample for sample, and
// moves to the new sound at the same time position once its key is ready.
TEST(PlayerStateChange, ANoteOnDuringAReloadPlaysTheOldSoundUntilItsNewKeyIsReady) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const InstrumentStatePtr slow = SlowState(65535 / 8);
    const std::vector<std::int16_t> a = KeySamples(organ, kC4, kRate);
    const std::vector<std::int16_t> b = KeySamples(slow, kC4, kRate);
    PlayerConfig config = TestConfig(kRate);
    config.threads = 1;  // the one thread renders the home key, C-4, first
    auto player = ReadyPlayer(organ, config);
    std::vector<float> out;
    Play(*player, out, 256);  // the audio thread takes the organ
    player->SetState(slow);
    Play(*player, out, 256);  // the new state is taken; its keys take a tenth of a second and more
    player->NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> s;
    Play(*player, s, 20000);
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], a[i] / 32768.0f) << i;
    WaitForKeys(*player, 1);
    Play(*player, s, 30000);
    std::size_t moved = 20000;
    while (moved < s.size() && s[moved] == a[moved] / 32768.0f) ++moved;
    ASSERT_LT(moved, 20000 + 256u) << "the new key was ready before the block";
    const auto cross = static_cast<std::size_t>(std::round(kCrossfadeSeconds * kRate));
    for (std::size_t i = 20000 + cross; i < s.size(); ++i) ASSERT_EQ(s[i], b[i] / 32768.0f) << i;
    EXPECT_LE(LargestStep(s), std::max(LargestStep(a), LargestStep(b)));
    EXPECT_EQ(player->ActiveVoices(), 1);
}

// The newest older state that has the key is the one heard: here a state
// taken with its C-4 ready and replaced before the rest of its keys.
TEST(PlayerStateChange, ANoteOnDuringAReloadPlaysTheNewestStateThatHasTheKey) {
    const InstrumentStatePtr organ = ExampleState("organ");
    InstrumentParams p = ExampleParams("organ");
    for (int k = 0; k < kMaxHarmonics; ++k) p.Harmonics[0][k] = static_cast<std::uint8_t>(p.Harmonics[0][k] / 2 + (k % 3) * 40);
    const InstrumentStatePtr edited = MakeInstrumentState(p, Settings{});
    const std::vector<std::int16_t> a = KeySamples(organ, kC4, kRate);
    const std::vector<std::int16_t> e = KeySamples(edited, kC4, kRate);
    ASSERT_NE(a, e);
    PlayerConfig config = TestConfig(kRate);
    config.threads = 1;
    auto player = ReadyPlayer(organ, config);
    std::vector<float> out;
    player->SetState(edited);
    WaitForKeys(*player, 1);  // its home key, C-4
    Play(*player, out, 256);
    player->SetState(SlowState(65535 / 8));
    Play(*player, out, 256);
    player->NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> s;
    Play(*player, s, 20000);
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], e[i] / 32768.0f) << i;
}

// A note that must wait (the first load) steals no sounding note: with a
// polyphony of one, the sounding note plays on untouched until the waiting
// one starts; a waiting note released before its key is ready never sounds.
TEST(PlayerPolyphony, AWaitingNoteStealsOnlyWhenItStarts) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const std::vector<std::int16_t> c4 = KeySamples(organ, kC4, kRate);
    const int far = kPlayerKeys - 1, released = kPlayerKeys - 2;  // rendered last, outward from C-4
    const std::vector<std::int16_t> last = KeySamples(organ, far, kRate);
    PlayerConfig config = TestConfig(kRate);
    config.threads = 1;
    config.polyphony = 1;
    Player player(config);
    player.SetState(organ);
    WaitForKeys(player, 1);
    std::vector<float> s;
    player.NoteOn(MidiNoteOfKey(kC4), 127);
    Play(player, s, 256);
    ASSERT_EQ(s.back(), c4[255] / 32768.0f);
    player.NoteOn(MidiNoteOfKey(released), 127);
    player.NoteOff(MidiNoteOfKey(released));
    player.NoteOn(MidiNoteOfKey(far), 127);
    Play(player, s, 256);
    ASSERT_TRUE(player.WaitUntilReady(120));
    Play(player, s, 256);
    // Its key was not ready in the block after the note-on: C-4 played on alone.
    std::size_t started = 256;
    while (started < s.size() && s[started] == c4[started] / 32768.0f) ++started;
    ASSERT_GE(started, 512u) << "the waiting note stole the sounding one when it was pressed";
    Play(player, s, 20000);
    // Then the far key from its beginning (the block after it was ready),
    // alone once the stolen C-4 has faded.
    const std::size_t from = 512 + static_cast<std::size_t>(std::ceil(kStealFadeSeconds * kRate));
    for (std::size_t i = from; i < s.size(); ++i) ASSERT_EQ(s[i], last[i - 512] / 32768.0f) << i;
    EXPECT_EQ(player.ActiveVoices(), 1);
}

// A note sounding through a change of state: the old sound until the new key
// is ready, then a crossfade to the new sound at the same time position.
TEST(PlayerStateChange, ASoundingNoteMovesToTheNewSoundWithNoLargerStep) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const InstrumentStatePtr edited = EditedOrgan();
    const std::vector<std::int16_t> a = KeySamples(organ, kC4, kRate);
    const std::vector<std::int16_t> b = KeySamples(edited, kC4, kRate);
    ASSERT_NE(a, b);
    auto player = ReadyPlayer(organ);
    player->NoteOn(MidiNoteOfKey(kC4), 127);
    player->NoteOn(MidiNoteOfKey(kC4 + 7), 127);
    std::vector<float> out;
    Play(*player, out, 20000);
    player->SetState(edited);
    ASSERT_TRUE(player->WaitUntilReady(60));
    Play(*player, out, 30000);
    EXPECT_EQ(player->ActiveVoices(), 2);  // no note stopped
    // Alone, to compare the samples: the other note released first.
    player->NoteOff(MidiNoteOfKey(kC4 + 7));
    player->NoteOff(MidiNoteOfKey(kC4));
    auto single = ReadyPlayer(organ);
    single->NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> s;
    Play(*single, s, 20000);
    single->SetState(edited);
    ASSERT_TRUE(single->WaitUntilReady(60));
    Play(*single, s, 30000);
    for (std::size_t i = 0; i < 20000; ++i) ASSERT_EQ(s[i], a[i] / 32768.0f) << i;
    std::size_t moved = 20000;
    while (moved < s.size() && s[moved] == a[moved] / 32768.0f) ++moved;
    ASSERT_LT(moved, 20000 + 2048u) << "the new key did not arrive in the first blocks after it was ready";
    const auto cross = static_cast<std::size_t>(std::round(kCrossfadeSeconds * kRate));
    for (std::size_t i = moved + cross; i < s.size(); ++i) ASSERT_EQ(s[i], b[i] / 32768.0f) << i;
    EXPECT_LE(LargestStep(s), std::max(LargestStep(a), LargestStep(b)));
}

TEST(PlayerStateChange, AStateReplacedBeforeItsKeyIsReadyIsNeverHeard) {
    const InstrumentStatePtr organ = ExampleState("organ");
    const InstrumentStatePtr edited = EditedOrgan();
    const std::vector<std::int16_t> a = KeySamples(organ, kC4, kRate);
    const std::vector<std::int16_t> c = KeySamples(edited, kC4, kRate);
    auto player = ReadyPlayer(organ);
    player->NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> out;
    Play(*player, out, 10000);
    player->SetState(SlowState());   // replaced before the audio thread takes it
    player->SetState(ExampleState("bell"));
    Play(*player, out, 1);           // taken, but replaced before its key is ready
    player->SetState(SlowState());
    Play(*player, out, 1);
    player->SetState(edited);
    ASSERT_TRUE(player->WaitUntilReady(60));
    Play(*player, out, 30000);
    // Every frame is the organ, the edited organ, or a mix of the two at the same position.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = a[i] / 32768.0f, y = c[i] / 32768.0f;
        ASSERT_GE(out[i], std::min(x, y) - 1e-6f) << i;
        ASSERT_LE(out[i], std::max(x, y) + 1e-6f) << i;
    }
    EXPECT_EQ(out.back(), c[out.size() - 1] / 32768.0f);
}

TEST(PlayerRates, AnOutputRateOutsideTheTableIsConvertedFromTheNearestTableRate) {
    const InstrumentStatePtr organ = ExampleState("organ");
    Player player(TestConfig(50000));
    EXPECT_EQ(player.RenderRate(), 48000);
    EXPECT_TRUE(player.Resamples());
    const std::vector<std::int16_t> at48 = KeySamples(organ, kC4, 48000);
    const std::vector<std::int16_t> at50 = KeySamples(organ, kC4, 50000);
    EXPECT_NEAR(static_cast<double>(at50.size()), static_cast<double>(at48.size()) * 50000.0 / 48000.0, 2.0);
    // The pitch stays: zero crossings per second of the two agree.
    const auto crossings = [](const std::vector<std::int16_t>& s, double rate) {
        int n = 0;
        for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n / (static_cast<double>(s.size()) / rate);
    };
    EXPECT_NEAR(crossings(at50, 50000), crossings(at48, 48000), 5.0);
    player.SetState(organ);
    ASSERT_TRUE(player.WaitUntilReady(60));
    player.NoteOn(MidiNoteOfKey(kC4), 127);
    std::vector<float> out;
    Play(player, out, 4000);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], at50[i] / 32768.0f) << i;
}

}  // namespace
