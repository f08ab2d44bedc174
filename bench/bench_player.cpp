// Figures of the live player, printed as a table: the time from a new state
// to all 72 keys ready (all cores, one core), from a note-on of a ready key to
// its first sample in an output buffer, from an edit to the changed sound of
// a held note, and the audio call's cost for 32 notes as a share of a
// 256-frame buffer at 44100 Hz. The audio thread is simulated by a thread
// that calls Process every buffer period, as a sound card's callback would.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/processors.h"
#include "player/key_map.h"
#include "player/key_render.h"
#include "player/player.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 44100;
constexpr std::size_t kBuffer = 256;
constexpr int kHeldKey = 36;  // C-4

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Case {
    std::string name;
    InstrumentParams params;
};

InstrumentParams FilteredVoices32x64() {
    InstrumentParams p = DefaultParams();
    p.VoiceCount = 32;
    p.HarmonicCount = 64;
    for (int v = 0; v < 32; ++v) {
        for (int k = 0; k < 64; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(255 - 3 * k);
        p.VoiceDetune[v] = static_cast<std::int16_t>(v * 700 - 11000);
        p.VoiceFilter[v][0] = 1;
        p.VoiceFilter[v][1] = 255;
        p.VoiceFilter[v][2] = 255;
    }
    return p;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* name : {"bell", "choir", "organ", "pad", "pluck"}) {
        InstrumentParams p = DefaultParams();
        const std::string path = std::string(KAVRILON_BENCH_EXAMPLES) + "/" + name + ".kvx";
        if (!ReadParamImage(path, p)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            continue;
        }
        cases.push_back({name, p});
    }
    cases.push_back({"32x64 filtered", FilteredVoices32x64()});
    return cases;
}

// The same instrument after an edit that changes its sound: other harmonic
// levels in voice 1.
InstrumentStatePtr Edited(const InstrumentParams& p, int n) {
    InstrumentParams e = p;
    for (int k = 0; k < kMaxHarmonics; ++k) e.Harmonics[0][k] = static_cast<std::uint8_t>((k * 37 + n * 53 + 40) % 256);
    return MakeInstrumentState(e, Settings{});
}

PlayerConfig Config(int threads) {
    PlayerConfig c;
    c.sampleRate = kRate;
    c.threads = threads;
    return c;
}

// Median of three: a new state (after an edit) until all 72 keys are ready.
double AllKeysReadyMs(const InstrumentParams& p, int threads) {
    Player player(Config(threads));
    player.SetState(Edited(p, 0));
    player.WaitUntilReady(600);
    std::vector<double> t;
    for (int i = 1; i <= 3; ++i) {
        const auto start = Clock::now();
        player.SetState(Edited(p, i));
        player.WaitUntilReady(600);
        t.push_back(Ms(Clock::now() - start));
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

// Calls Process every buffer period on its own thread; `check` sees each
// buffer and the time its call began, and returns false to stop.
template <typename Check>
void RunAudio(Player& player, Check check) {
    std::thread audio([&] {
        std::vector<float> buffer(kBuffer);
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBuffer / kRate));
        auto next = Clock::now();
        for (int i = 0; i < 2000; ++i) {
            std::this_thread::sleep_until(next);
            const auto began = Clock::now();
            player.Process(buffer.data(), buffer.size());
            if (!check(buffer, began)) return;
            next += period;
        }
    });
    audio.join();
}

struct Latency {
    double meanMs = 0, maxMs = 0;
    int nextBuffer = 0, notes = 0;
};

// Note-ons of ready keys pushed from a MIDI thread at random moments: the
// time to the start of the callback whose buffer holds the note's first
// samples, and whether that was the next callback after the push.
Latency NoteOnLatency(const InstrumentParams& p) {
    Player player(Config(0));
    player.SetState(MakeInstrumentState(p, Settings{}));
    player.WaitUntilReady(600);
    Latency l;
    std::atomic<std::uint64_t> pushedAt{0};
    std::atomic<int> pushes{0};
    int callbacksSincePush = 0;
    double sum = 0;
    std::thread midi([&] {
        for (int n = 0; n < 40; ++n) {
            std::this_thread::sleep_for(std::chrono::microseconds(9000 + 1700 * (n % 7)));
            const std::uint8_t off[] = {0xB0, 120, 0};
            player.Queue().Push(off, 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(MidiNoteOfKey(20 + n)), 127};
            const std::uint64_t t = MidiClockNs();
            pushedAt = t;
            player.Queue().Push(on, 3, t);
            pushes = n + 1;
        }
    });
    int seen = 0;
    RunAudio(player, [&](const std::vector<float>& b, Clock::time_point began) {
        if (pushes.load() > seen) {
            ++callbacksSincePush;
            const bool sounding = std::any_of(b.begin(), b.end(), [](float x) { return x != 0.0f; });
            if (sounding) {
                const double ms = (static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                           began.time_since_epoch()).count()) -
                                   static_cast<double>(pushedAt.load())) / 1e6;
                sum += ms;
                l.maxMs = std::max(l.maxMs, ms);
                l.nextBuffer += callbacksSincePush == 1;
                ++l.notes;
                seen = pushes.load();
                callbacksSincePush = 0;
            }
        }
        return seen < 40;
    });
    midi.join();
    l.meanMs = l.notes > 0 ? sum / l.notes : 0;
    return l;
}

// A held note, then edits: the time from SetState to the callback whose
// buffer first differs from the old sound (the crossfade begins), median and
// largest of five edits.
std::pair<double, double> EditToSoundMs(const InstrumentParams& p) {
    std::vector<double> t;
    for (int e = 1; e <= 5; ++e) {
        Player player(Config(0));
        const InstrumentStatePtr before = Edited(p, 0);
        const std::atomic<bool> never{false};
        const std::vector<std::int16_t> old = RenderKey(*before, kHeldKey, kRate, never)->samples;
        player.SetState(before);
        player.WaitUntilReady(600);
        player.Controller(64, 127);
        player.NoteOn(MidiNoteOfKey(kHeldKey), 127);
        std::size_t pos = 0;
        int calls = 0;
        Clock::time_point editAt{};
        double ms = -1;
        RunAudio(player, [&](const std::vector<float>& b, Clock::time_point began) {
            if (++calls == 20) {
                editAt = Clock::now();
                player.SetState(Edited(p, e));
            }
            for (std::size_t i = 0; i < b.size() && calls > 20; ++i) {
                const float want = pos + i < old.size() ? static_cast<float>(old[pos + i]) / 32768.0f : 0.0f;
                if (b[i] != want) {
                    ms = Ms(began - editAt);
                    return false;
                }
            }
            pos += b.size();
            return pos < old.size();
        });
        if (ms >= 0) t.push_back(ms);
    }
    if (t.empty()) return {-1, -1};
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.back()};
}

// The cost of Process with 32 notes sounding (steady, and all crossfading to
// a new state), as a share of the buffer's 5.8 ms.
std::pair<double, double> CallbackShare(const InstrumentParams& p) {
    InstrumentParams longer = p;
    longer.SoundLength = 65535;  // 25 s: every note sounds through the measurement
    Player player(Config(0));
    player.SetState(MakeInstrumentState(longer, Settings{}));
    player.WaitUntilReady(600);
    player.Controller(64, 127);
    for (int k = 0; k < 32; ++k) player.NoteOn(MidiNoteOfKey(20 + k), 100);
    std::vector<float> buffer(kBuffer);
    const double period = kBuffer / kRate * 1e3;
    const auto measure = [&](int calls) {
        double worst = 0, total = 0;
        for (int i = 0; i < calls; ++i) {
            const auto t0 = Clock::now();
            player.Process(buffer.data(), buffer.size());
            const double ms = Ms(Clock::now() - t0);
            total += ms;
            worst = std::max(worst, ms);
        }
        return total / calls / period * 100.0;
    };
    const double steady = measure(400);
    InstrumentParams edited = longer;
    edited.Harmonics[0][0] = static_cast<std::uint8_t>(edited.Harmonics[0][0] ^ 0x55);
    player.SetState(MakeInstrumentState(edited, Settings{}));
    player.WaitUntilReady(600);
    // The crossfade lasts 15 ms, about 2.6 buffers; measure the first 2.
    const double crossfading = measure(2);
    if (player.ActiveVoices() != 32) std::fprintf(stderr, "only %d voices sounded\n", player.ActiveVoices());
    return {steady, crossfading};
}

}  // namespace

int main() {
    const int threads = std::max(1, UsableCores() - 1);
    std::printf("Live player at %.0f Hz, %zu-frame buffers (%.1f ms), %d render threads\n", kRate, kBuffer,
                kBuffer / kRate * 1e3, threads);
    std::printf("%-16s %6s %10s %10s %12s %12s %10s %12s %10s %10s\n", "instrument", "sound", "72 keys", "72 keys",
                "note-on", "in next", "edit to", "edit to", "callback", "callback");
    std::printf("%-16s %6s %10s %10s %12s %12s %10s %12s %10s %10s\n", "", "(s)", "all cores", "one core",
                "mean/max", "buffer", "sound med", "sound max", "32 notes", "crossfade");
    for (const Case& c : Cases()) {
        const double all = AllKeysReadyMs(c.params, threads);
        const double one = AllKeysReadyMs(c.params, 1);
        const Latency l = NoteOnLatency(c.params);
        const auto [editMed, editMax] = EditToSoundMs(c.params);
        const auto [steady, cross] = CallbackShare(c.params);
        char latency[32], next[32];
        std::snprintf(latency, sizeof latency, "%.1f/%.1f ms", l.meanMs, l.maxMs);
        std::snprintf(next, sizeof next, "%d of %d", l.nextBuffer, l.notes);
        std::printf("%-16s %6.2f %7.0f ms %7.0f ms %12s %12s %7.1f ms %9.1f ms %8.2f %% %8.2f %%\n", c.name.c_str(),
                    c.params.SoundLength / 65536.0 * 25.0, all, one, latency, next, editMed, editMax, steady, cross);
        std::fflush(stdout);
    }
    return 0;
}
