// The interactive program's live keyboard follows the screens: an edit
// reaches the player when its gesture ends, a drag offers states at most
// every 30 ms of the program's clock and always the last one at the release,
// and the edited sound is what the sound device's stream plays.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/live_keyboard.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "platform/sound_device.h"
#include "player/key_map.h"
#include "player/key_render.h"
#include "player/player.h"
#include "screens/screen_test_support.h"
#include "screens/screen_state.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/voice_editor.h"
#include "shell/live_session.h"
#include "shell/screen_dispatch.h"
#include "ui/drawing.h"

namespace {

constexpr int kHold = 40;

// Records every state the session hands over, with the program's time.
class RecordingKeyboard : public LiveKeyboard {
public:
    struct Taken {
        std::uint64_t ms;
        InstrumentParams params;
    };
    explicit RecordingKeyboard(std::vector<Taken>& taken) : taken_(taken) {}
    void SetState(InstrumentStatePtr state) override { taken_.push_back({NowMs(), state->params}); }
    Player& ThePlayer() override { return player_; }
    int Rate() const override { return 44100; }
    void SetRate(int) override {}
    bool HasMidi() const override { return false; }
    bool Check() override { return true; }

private:
    std::vector<Taken>& taken_;
    Player player_{PlayerConfig{44100, 32, 1}};
};

bool Same(const InstrumentParams& a, const InstrumentParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class LiveSessionTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gSettings.RealTimeOff = 0;
        CurrentVoice = 1;
    }

    static int Column(int k) {
        VoiceEditorState st;
        ResetEditorState(st, 1);
        return HarmonicColumn(st.bars, k);
    }

    static void RunVoiceEditor(Script& s) {
        s.Key(kKeyEsc);
        ScriptedDisplay run(s);
        VoiceEditor();
        EXPECT_TRUE(run.Finished());
    }
};

}  // namespace

TEST_F(LiveSessionTest, AClickReachesThePlayerWhenItsGestureEnds) {
    std::vector<RecordingKeyboard::Taken> taken;
    LiveSession session(std::make_unique<RecordingKeyboard>(taken));
    ASSERT_EQ(taken.size(), 1u);  // the instrument as it stood at the start
    std::size_t duringPress = 0;
    InstrumentParams afterClick{};
    Script s;
    s.WaitPasses(kHold).MoveTo(Column(3), 120).Press().WaitPasses(kHold);
    s.Call([&] { duringPress = taken.size(); });
    s.Release().WaitPasses(kHold).Call([&] { afterClick = gParams; });
    RunVoiceEditor(s);
    // The press changed the harmonic at once, and the state went over at
    // once too (no button moved since: no drag to throttle).
    ASSERT_GE(taken.size(), 2u);
    EXPECT_LE(duringPress, 2u);
    EXPECT_TRUE(Same(taken.back().params, afterClick));
    EXPECT_FALSE(Same(taken.front().params, afterClick));
}

TEST_F(LiveSessionTest, ADragOffersAStateAtMostEvery30MsAndTheLastAtTheRelease) {
    std::vector<RecordingKeyboard::Taken> taken;
    LiveSession session(std::make_unique<RecordingKeyboard>(taken));
    InstrumentParams released{};
    std::size_t atPress = 0, beforeRelease = 0;
    std::uint64_t pressMs = 0, releaseMs = 0;
    Script s;
    s.WaitPasses(kHold).MoveTo(Column(1), 100).Press().WaitPasses(kHold);
    s.Call([&] { atPress = taken.size(), pressMs = NowMs(); });
    // 24 harmonics, each a new set, 10 ms or more apart on the program's clock.
    for (int k = 1; k <= 24; ++k) s.MoveTo(Column(k), 100 + k).WaitMs(10).WaitPasses(2);
    s.Call([&] { beforeRelease = taken.size(), releaseMs = NowMs(); });
    s.Release().WaitPasses(kHold).Call([&] { released = gParams; });
    RunVoiceEditor(s);
    const std::uint64_t dragMs = releaseMs - pressMs;
    const std::size_t during = beforeRelease - atPress;
    EXPECT_GE(during, 4u) << dragMs << " ms";
    EXPECT_LE(during, dragMs / 30 + 1) << dragMs << " ms";
    EXPECT_LT(during, 24u);
    for (std::size_t i = atPress + 1; i < beforeRelease; ++i) EXPECT_GE(taken[i].ms - taken[i - 1].ms, 30u) << i;
    // The set as the drag left it is the last state, whether a pause in the
    // drag or the release passed it on.
    EXPECT_TRUE(Same(taken.back().params, released));
    EXPECT_FALSE(Same(taken[atPress].params, released));
}

TEST_F(LiveSessionTest, TheEditedSoundIsWhatTheDeviceStreamPlays) {
    CaptureSoundDevice device;
    LiveOptions options;
    options.midiIn = "none";
    auto opened = LiveKeyboard::Open(options, 44100, &device);
    ASSERT_NE(opened, nullptr);
    LiveKeyboard* keyboard = opened.get();
    LiveSession session(std::move(opened));
    EXPECT_EQ(device.StreamRate(), 44100);
    const std::uint64_t atStart = keyboard->ThePlayer().StateCount();
    Script s;
    s.WaitPasses(kHold).MoveTo(Column(2), 90).Press().WaitPasses(kHold).Release().WaitPasses(kHold);
    RunVoiceEditor(s);
    EXPECT_EQ(keyboard->ThePlayer().StateCount(), atStart + 1);
    ASSERT_TRUE(keyboard->ThePlayer().WaitUntilReady(60));

    const int key = KeyOfNote(39);  // C-4
    const std::uint8_t noteOn[3] = {0x90, static_cast<std::uint8_t>(MidiNoteOfKey(key)), 127};
    ASSERT_TRUE(keyboard->ThePlayer().Queue().Push(noteOn, 3));
    const std::vector<float> played = device.PumpStream(4096);
    const std::atomic<bool> never{false};
    const auto render = RenderKey(*MakeInstrumentState(gParams, gSettings), key, 44100, never);
    ASSERT_GE(render->samples.size(), played.size());
    int differ = 0;
    for (std::size_t i = 0; i < played.size(); ++i)
        differ += played[i] != static_cast<float>(render->samples[i]) / 32768.0f;
    EXPECT_EQ(differ, 0);
    EXPECT_NE(played, std::vector<float>(played.size(), 0.0f));
}
