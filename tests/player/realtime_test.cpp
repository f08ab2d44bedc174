// The audio calls under load: no allocation while 32 notes play and states
// change, and ten thousand random MIDI events without a fault.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "support/allocation_hook.h"
#include "player/key_map.h"
#include "player_test_support.h"

namespace {

InstrumentStatePtr OrganVariant(int n) {
    InstrumentParams p = ExampleParams("organ");
    p.SoundLength = static_cast<std::uint16_t>(p.SoundLength / 2);
    for (int k = 0; k < kMaxHarmonics; ++k) p.Harmonics[0][k] = static_cast<std::uint8_t>((k * 37 + n * 11) % 256);
    return MakeInstrumentState(p, Settings{});
}

// Changes the state `count` times from a control thread, once told to go.
class StateChanger {
public:
    StateChanger(Player& player, int count) : thread_([this, &player, count] {
        while (!go_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int n = 0; n < count; ++n) {
            player.SetState(OrganVariant(n % 4));
            changes_.store(n + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    }) {}
    ~StateChanger() { thread_.join(); }
    void Go() { go_.store(true); }
    int Changes() const { return changes_.load(); }

private:
    std::atomic<bool> go_{false};
    std::atomic<int> changes_{0};
    std::thread thread_;
};

// The audio calls run until every state change and MIDI message was made
// while they ran, however fast the threads go.
TEST(PlayerRealTime, TheAudioCallsAllocateNothingWhileNotesPlayAndTheStateChanges) {
    Player player(TestConfig());
    player.SetState(OrganVariant(0));
    ASSERT_TRUE(player.WaitUntilReady(60));
    std::vector<float> block(256);
    const std::uint8_t burst[] = {0x90, 30, 100, 31, 100, 0xF0, 1, 2, 0xF7, 0xB0, 64, 127, 0x80, 30, 0};
    constexpr int kChanges = 30;
    StateChanger changer(player, kChanges);
    std::atomic<bool> go{false}, midiDone{false};
    std::thread midi([&player, &go, &midiDone] {
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 400; ++i) {
            const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(24 + i % 72), 90};
            player.Queue().Push(on, 3);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        midiDone.store(true);
    });
    const std::size_t before = allocation_hook::Count();
    int mostVoices = 0;
    int blocks = 0;
    std::uint64_t statesWhileCounting = 0;
    {
        allocation_hook::Counting counting;
        const std::uint64_t statesBefore = player.StateCount();
        go.store(true);
        changer.Go();
        for (int k = 0; k < 40; ++k) player.NoteOn(MidiNoteOfKey(k), 127);  // 8 steals
        // At least 1500 blocks, and on until the last change and message
        // were made and a block took them.
        bool last = false;
        for (int b = 0; b < 1500 || !last; ++b, ++blocks) {
            last = changer.Changes() == kChanges && midiDone.load();
            if (b % 50 == 0) player.Midi(burst, sizeof burst);
            if (b % 300 == 299) player.Controller(120, 0);
            if (b % 300 == 0) {
                for (int k = 0; k < 32; ++k) player.NoteOn(MidiNoteOfKey(k + 20), 127);
            }
            player.Process(block.data(), block.size());
            mostVoices = std::max(mostVoices, player.ActiveVoices());
            if (b % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        statesWhileCounting = player.StateCount() - statesBefore;
    }
    midi.join();
    EXPECT_EQ(allocation_hook::Count(), before);
    EXPECT_EQ(statesWhileCounting, static_cast<std::uint64_t>(kChanges));
    EXPECT_GE(mostVoices, 32);
}

// The hook itself counts what the thread allocates while counting.
TEST(PlayerRealTime, TheAllocationHookCounts) {
    const std::size_t before = allocation_hook::Count();
    {
        allocation_hook::Counting counting;
        auto* p = new std::vector<int>(100);
        delete p;
    }
    EXPECT_GE(allocation_hook::Count(), before + 2);
}

TEST(PlayerRealTime, TenThousandRandomMidiEventsWithoutAFault) {
    PlayerConfig config = TestConfig();
    config.polyphony = 32;
    Player player(config);
    player.SetState(OrganVariant(1));
    ASSERT_TRUE(player.WaitUntilReady(60));
    std::mt19937 rng(12345);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Streams that have gone wrong in practice, fed among the random events.
    const std::vector<std::vector<std::uint8_t>> odd = {
        {0x90, 60, 100, 62, 100, 64, 0},       // running status, velocity 0
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},  // sysex
        {0xF0, 1, 2, 3},                       // unterminated sysex
        {0xF8, 0xFE, 0xFF, 0xF9, 0xFD},        // real-time and undefined
        {60, 100, 61},                         // data without a status
        {0x90, 0, 127, 0x90, 127, 127, 0x90, 10, 127, 0x90, 96, 127},  // outside the keyboard
        {0xB0, 64, 127, 0xB0, 123, 0, 0xB0, 121, 0, 0xB0, 120, 0},
        {0xE0, 0, 0x40, 0xC0, 5, 0xD0, 30, 0xA0, 60, 20, 0xF2, 1, 2, 0xF3},
    };
    std::vector<float> out(512);
    int events = 0;
    int stateChanges = 0;
    while (events < 10000) {
        const int what = pick(0, 99);
        if (what < 40) {
            const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(pick(0x80, 0xEF)), static_cast<std::uint8_t>(pick(0, 127)),
                                           static_cast<std::uint8_t>(pick(0, 127))};
            player.Midi(bytes, 3);
        } else if (what < 55) {
            const std::uint8_t byte = static_cast<std::uint8_t>(pick(0, 255));
            player.Midi(&byte, 1);
        } else if (what < 65) {
            const auto& s = odd[static_cast<std::size_t>(pick(0, static_cast<int>(odd.size()) - 1))];
            player.Midi(s.data(), s.size());
        } else if (what < 75) {
            player.NoteOn(pick(-1000, 1000), pick(-5, 300));
            player.NoteOff(pick(-10, 200));
            player.Controller(pick(-1, 200), pick(-1, 300));
        } else if (what < 80) {
            const std::uint8_t bytes[3] = {0x90, static_cast<std::uint8_t>(pick(0, 127)), 100};
            player.Queue().Push(bytes, static_cast<std::size_t>(pick(0, 4)));
        } else if (what < 81) {
            for (int i = 0; i < 200; ++i) player.NoteOn(pick(24, 95), 127);  // a flood
            events += 199;
        } else if (what < 83) {
            player.SetState(OrganVariant(pick(0, 3)));
            ++stateChanges;
        }
        ++events;
        if (what % 3 == 0) {
            const auto n = static_cast<std::size_t>(pick(1, 512));
            player.Process(out.data(), n);
            for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(out[i]) && std::fabs(out[i]) <= 64.0f);
            ASSERT_LE(player.ActiveVoices(), 2 * config.polyphony);
        }
    }
    EXPECT_GT(stateChanges, 10);
    // A flood, then as long as the fades of the notes it stole or released:
    // the polyphony sounds at most.
    for (int i = 0; i < 5000; ++i) player.NoteOn(24 + i % 72, 127);
    for (int i = 0; i < 4; ++i) player.Process(out.data(), 512);
    EXPECT_LE(player.ActiveVoices(), config.polyphony);
}

}  // namespace
