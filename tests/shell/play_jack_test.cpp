// "kavrilon --play FILE --jack" through a real JACK server (its dummy back
// end): notes sent from a MIDI port of the test's own are recorded from the
// program's output and compared with the command line's renders of them;
// a rewrite of the file moves a held note to the new sound without a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "jack_test_support.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

using namespace jack_test;
constexpr int kRate = JackServer::kRate;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int16_t> ReadWavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = data.find("data");
    if (at == std::string::npos || at + 8 > data.size()) return {};
    std::vector<std::int16_t> s((data.size() - at - 8) / 2);
    std::memcpy(s.data(), data.data() + at + 8, s.size() * 2);
    return s;
}

// Where the note sent at `from` begins in the recording: its first sample
// that is not silent, less the render's leading silence.
std::size_t NoteStart(const std::vector<float>& rec, std::size_t from, const std::vector<std::int16_t>& render) {
    std::size_t lead = 0;
    while (lead < render.size() && render[lead] == 0) ++lead;
    for (std::size_t i = from; i < rec.size(); ++i)
        if (rec[i] != 0.0f) return i >= lead ? i - lead : 0;
    return rec.size();
}

// Samples in [from, to) of the note that differ from render / 32768.
int Mismatches(const std::vector<float>& rec, std::size_t start, const std::vector<std::int16_t>& render,
               std::size_t from, std::size_t to) {
    int bad = 0;
    for (std::size_t t = from; t < to; ++t) {
        const float want = t < render.size() ? static_cast<float>(render[t]) / 32768.0f : 0.0f;
        if (start + t >= rec.size() || std::fabs(rec[start + t] - want) > 1e-6f) ++bad;
    }
    return bad;
}

// The frequency of the largest DFT magnitude (Hann window) within three
// semitones either side of `around`, in steps of 0.05 %.
double PeakFrequency(const std::vector<float>& rec, std::size_t from, std::size_t n, double around) {
    double best = 0, bestF = 0;
    for (double f = around * std::pow(2.0, -3.0 / 12); f <= around * std::pow(2.0, 3.0 / 12); f *= 1.0005) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n && from + i < rec.size(); ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
            const double ph = 2 * M_PI * f * static_cast<double>(i) / kRate;
            re += w * rec[from + i] * std::cos(ph);
            im -= w * rec[from + i] * std::sin(ph);
        }
        const double m = re * re + im * im;
        if (m > best) best = m, bestF = f;
    }
    return bestF;
}

// A note followed through the recording one JACK cycle at a time (the
// recording grows by whole cycles). On a busy machine without real-time
// scheduling the server can report a cycle late (an xrun): the recording or
// the program then skips a cycle, and the sound moves a cycle ahead of the
// recording or behind it (the drift), or a cycle holds neither sound.
struct Followed {
    std::size_t firstAt = 0;       // recording index of the first cycle
    std::string kinds;             // per cycle: 'A' the first sound, 'B' the second, '?' neither
    std::vector<long> drift;       // per cycle, in samples
    std::vector<float> step;       // per cycle: its largest step (from the cycle before when the drift held)
};

Followed Follow(const std::vector<float>& rec, std::size_t start, std::size_t end,
                const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b = {}) {
    constexpr long kCycle = JackServer::kPeriod;
    constexpr long kMostDrift = 64;  // cycles, either way
    Followed f;
    long drift = 0;
    f.firstAt = (start + kCycle - 1) / kCycle * kCycle;
    for (std::size_t c = (start + kCycle - 1) / kCycle; (c + 1) * kCycle <= end; ++c) {
        const long at = static_cast<long>(c) * kCycle;
        char kind = '?';
        for (long k = 0; k <= 2 * kMostDrift && kind == '?'; ++k) {
            // 0, +1, -1, +2, -2, ... cycles from the drift so far.
            const long d = drift + (k % 2 == 1 ? 1 : -1) * ((k + 1) / 2) * kCycle;
            // Recording index i holds the sound's sample i - start + d.
            const long t = at - static_cast<long>(start) + d;
            if (t < 0) continue;
            const std::size_t base = static_cast<std::size_t>(at - t), from = static_cast<std::size_t>(t);
            if (Mismatches(rec, base, a, from, from + kCycle) == 0) {
                kind = 'A', drift = d;
            } else if (!b.empty() && Mismatches(rec, base, b, from, from + kCycle) == 0) {
                kind = 'B', drift = d;
            }
        }
        const bool joined = !f.drift.empty() && f.drift.back() == drift && f.kinds.back() != '?' && kind != '?';
        float step = 0;
        for (std::size_t i = static_cast<std::size_t>(at) + (joined ? 0 : 1); i < static_cast<std::size_t>(at + kCycle); ++i)
            step = std::max(step, std::fabs(rec[i] - rec[i - 1]));
        f.kinds += kind;
        f.drift.push_back(drift);
        f.step.push_back(step);
    }
    return f;
}

// Cycles of the note that are neither sound, outside [from, to).
std::size_t Unmatched(const Followed& f, std::size_t from = 0, std::size_t to = 0) {
    std::size_t n = 0;
    for (std::size_t c = 0; c < f.kinds.size(); ++c)
        if (f.kinds[c] == '?' && (c < from || c >= to)) ++n;
    return n;
}

// The longest run of cycles of one sound at one drift, skipping the first
// tenth of a second (the attack): its recording index and length.
std::pair<std::size_t, std::size_t> SteadyStretch(const Followed& f) {
    constexpr std::size_t kCycle = JackServer::kPeriod;
    std::size_t bestAt = 0, bestLength = 0;
    const std::size_t skip = kRate / 10 / kCycle;
    for (std::size_t c = skip; c < f.kinds.size();) {
        std::size_t e = c;
        while (e < f.kinds.size() && f.kinds[e] == f.kinds[c] && f.kinds[c] != '?' && f.drift[e] == f.drift[c]) ++e;
        if (e - c > bestLength) bestAt = f.firstAt + c * kCycle, bestLength = (e - c) * kCycle;
        c = std::max(e, c + 1);
    }
    return {bestAt, bestLength};
}

std::size_t StepsAbove(const Followed& f, float limit) {
    return static_cast<std::size_t>(std::count_if(f.step.begin(), f.step.end(), [&](float s) { return s > limit; }));
}

float LargestStep(const std::vector<std::int16_t>& s) {
    float step = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        step = std::max(step, std::fabs(static_cast<float>(s[i] - s[i - 1])) / 32768.0f);
    return step;
}

class PlayJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.Installed()) GTEST_SKIP() << "jackd is not installed (tools/install-deps.sh installs jackd2)";
        ASSERT_TRUE(server.Up()) << "the dummy JACK server did not start";
        ASSERT_TRUE(MakeDirectory(dir.Path("home")));
    }

    std::vector<std::pair<std::string, std::string>> Env() {
        return {{"KAVRILON_HOME", dir.Path("home")}, {"JACK_DEFAULT_SERVER", server.Name()},
                {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    }

    // The command line's render of the instrument at a note, at the server's rate.
    std::vector<std::int16_t> Render(const std::string& kvx, const std::string& note) {
        const std::string out = dir.Path("render-" + note + ".wav");
        Background render({"--quiet", kvx, out, note, "-6"}, dir.Path(""), Env());
        for (int i = 0; i < 1200 && !render.Exited(); ++i) std::this_thread::sleep_for(50ms);
        return ReadWavSamples(out);
    }

    void CopyExample(const std::string& name, const std::string& to) {
        InstrumentParams p = DefaultParams();
        ASSERT_TRUE(ReadParamImage(std::string(KAVRILON_SOURCE_DIR) + "/examples/" + name + ".kvx", p));
        ASSERT_TRUE(WriteParamImage(p, to));
    }

    JackServer server;
    ScratchDir dir;
};

TEST_F(PlayJack, EachNotePlaysTheRenderOfItsKeyAtItsPitchAndEndsCleanlyOnCtrlC) {
    const std::string kvx = dir.Path("organ.kvx");
    CopyExample("organ", kvx);
    Background program({"--play", kvx, "--jack"}, dir.Path(""), Env());
    ASSERT_TRUE(program.WaitFor("all 72 keys ready")) << program.Describe();
    TestClient client(server.Name());
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.ConnectTo("kavrilon")) << program.Describe();
    std::this_thread::sleep_for(100ms);

    const struct {
        int midi;
        const char* name;
    } notes[] = {{48, "C-3"}, {60, "C-4"}, {69, "A-4"}};
    for (const auto& n : notes) {
        client.Send(0x90, static_cast<std::uint8_t>(n.midi), 127);
        std::this_thread::sleep_for(700ms);
        client.Send(0x80, static_cast<std::uint8_t>(n.midi), 0);
        std::this_thread::sleep_for(300ms);
    }
    client.Flush();
    const std::vector<float> rec = client.Recording();
    const std::vector<SentEvent> sent = client.Sent();
    ASSERT_EQ(sent.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(notes[i].name);
        const std::vector<std::int16_t> render = Render(kvx, notes[i].name);
        ASSERT_GT(render.size(), static_cast<std::size_t>(kRate));
        const std::size_t start = NoteStart(rec, sent[2 * i].recordedAt, render);
        ASSERT_LT(start, sent[2 * i + 1].recordedAt) << "the note was not heard";
        // Until its note-off the note is its render, sample for sample.
        const std::size_t held = sent[2 * i + 1].recordedAt - start;
        EXPECT_GT(held, static_cast<std::size_t>(kRate / 2));
        // Every cycle is the render at its time, but for what the server's
        // late cycles (xruns, counted by the test client) account for.
        const Followed f = Follow(rec, start, sent[2 * i + 1].recordedAt, render);
        EXPECT_EQ(f.kinds.find('B'), std::string::npos);
        EXPECT_LE(Unmatched(f), 2u * static_cast<std::size_t>(client.Xruns())) << f.kinds;
        EXPECT_GT(std::count(f.kinds.begin(), f.kinds.end(), 'A'), static_cast<long>(f.kinds.size() * 3 / 4)) << f.kinds;
        const double f0 = NoteToFrequency(static_cast<std::uint8_t>(notes[i].midi - 21));
        // Measured where the recording runs on without a late cycle: 2048
        // samples (43 ms, between five and six periods of the lowest note)
        // place the organ's C-3 within 0.1 % by this transform.
        const auto [at, length] = SteadyStretch(f);
        ASSERT_GE(length, 2048u) << f.kinds;
        const double peak = PeakFrequency(rec, at, std::min<std::size_t>(length, 16384), f0);
        EXPECT_NEAR(peak / f0, 1.0, 0.01) << "peak at " << peak << " Hz, the note is " << f0 << " Hz";
    }
    // Played through JACK, the program has loaded neither SDL nor a window library.
    const std::string maps = ReadText("/proc/" + std::to_string(program.Pid()) + "/maps");
    ASSERT_NE(maps.find("libjack"), std::string::npos);
    for (const char* lib : {"libSDL2", "libX11", "libwayland", "libxcb"}) EXPECT_EQ(maps.find(lib), std::string::npos) << lib;
    EXPECT_EQ(program.EndWith(SIGINT), 0) << program.Describe();
    EXPECT_FALSE(client.PortExists("kavrilon:out"));
}

TEST_F(PlayJack, ARewriteByRenameMovesAHeldNoteToTheNewSoundWithoutAStep) {
    const std::string kvx = dir.Path("pad.kvx");
    CopyExample("pad", kvx);
    InstrumentParams edited = DefaultParams();
    ASSERT_TRUE(ReadParamImage(kvx, edited));
    for (int v = 0; v < kMaxVoices; ++v)
        for (int k = 0; k < kMaxHarmonics; ++k)
            edited.Harmonics[v][k] = static_cast<std::uint8_t>(edited.Harmonics[v][k] / 2 + (k % 3) * 40);
    const std::string editedKvx = dir.Path("edited.kvx");
    ASSERT_TRUE(WriteParamImage(edited, editedKvx));
    const std::vector<std::int16_t> before = Render(kvx, "C-4");
    const std::vector<std::int16_t> after = Render(editedKvx, "C-4");
    ASSERT_GT(before.size(), static_cast<std::size_t>(4 * kRate));

    Background program({"--play", kvx, "--jack"}, dir.Path(""), Env());
    ASSERT_TRUE(program.WaitFor("all 72 keys ready")) << program.Describe();
    TestClient client(server.Name());
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.ConnectTo("kavrilon")) << program.Describe();
    std::this_thread::sleep_for(100ms);

    client.Send(0x90, 60, 127);
    std::this_thread::sleep_for(800ms);
    // Another program's save: a whole new file renamed over the old one.
    ASSERT_TRUE(WriteParamImage(edited, dir.Path("pad.tmp")));
    ASSERT_EQ(std::rename(dir.Path("pad.tmp").c_str(), kvx.c_str()), 0);
    ASSERT_TRUE(program.WaitFor("reloaded", 1, 20s)) << program.Describe();
    // Held until the new sound has been heard for a while (the held key is
    // rendered first), or until the note is about to end by itself.
    client.Flush();
    const std::size_t start = NoteStart(client.Recording(), client.Sent()[0].recordedAt, before);
    for (;;) {
        const std::vector<float> now = client.Recording();
        const Followed f = Follow(now, start, now.size(), before, after);
        if (std::count(f.kinds.begin(), f.kinds.end(), 'B') >= 40) break;
        if (now.size() > start + before.size() - kRate / 2) break;
        std::this_thread::sleep_for(20ms);
    }
    client.Send(0x80, 60, 0);
    client.Flush();

    const std::vector<float> rec = client.Recording();
    const std::vector<SentEvent> sent = client.Sent();
    ASSERT_EQ(sent.size(), 2u);
    const std::size_t end = sent[1].recordedAt;
    ASSERT_LT(start + kRate, end);
    ASSERT_LT(end - start, after.size()) << "the note ended before it was let go";
    // It began as the old sound and ends as the new one, at the same time
    // position, with at most the crossfade (15 ms, and the cycle it began in)
    // between them, and no step larger than either sound's own anywhere.
    const Followed f = Follow(rec, start, end, before, after);
    const std::size_t lastA = f.kinds.find_last_of('A'), firstB = f.kinds.find('B');
    ASSERT_NE(lastA, std::string::npos) << f.kinds;
    ASSERT_NE(firstB, std::string::npos) << f.kinds;
    EXPECT_LT(lastA, firstB) << f.kinds;
    EXPECT_EQ(f.kinds.find_first_of('A', firstB), std::string::npos) << f.kinds;
    const std::size_t xruns = static_cast<std::size_t>(client.Xruns());
    EXPECT_LE(firstB - lastA - 1, 4u + 2 * xruns) << f.kinds;
    EXPECT_LE(Unmatched(f, lastA + 1, firstB), 2 * xruns) << f.kinds;
    EXPECT_GE(std::count(f.kinds.begin() + static_cast<long>(firstB), f.kinds.end(), 'B'), 10) << f.kinds;
    EXPECT_LE(StepsAbove(f, std::max(LargestStep(before), LargestStep(after))), 2 * xruns) << f.kinds;
    EXPECT_EQ(program.EndWith(SIGTERM), 0) << program.Describe();
}

TEST_F(PlayJack, ABrokenRewriteKeepsTheHeldNoteAsItWas) {
    const std::string kvx = dir.Path("pad.kvx");
    CopyExample("pad", kvx);
    const std::vector<std::int16_t> sound = Render(kvx, "C-4");
    Background program({"--play", kvx, "--jack"}, dir.Path(""), Env());
    ASSERT_TRUE(program.WaitFor("all 72 keys ready")) << program.Describe();
    TestClient client(server.Name());
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.ConnectTo("kavrilon")) << program.Describe();
    std::this_thread::sleep_for(100ms);
    client.Send(0x90, 60, 127);
    std::this_thread::sleep_for(500ms);
    const std::string garbage(5000, 'x');
    ASSERT_TRUE(WriteFileAtomically(kvx, garbage.data(), garbage.size()));
    ASSERT_TRUE(program.WaitFor("the sound stays as it was", 1, 20s)) << program.Describe();
    std::this_thread::sleep_for(300ms);
    client.Send(0x80, 60, 0);
    client.Flush();
    const std::vector<float> rec = client.Recording();
    const std::vector<SentEvent> sent = client.Sent();
    ASSERT_EQ(sent.size(), 2u);
    const std::size_t start = NoteStart(rec, sent[0].recordedAt, sound);
    ASSERT_LT(start + kRate / 2, sent[1].recordedAt);
    const Followed f = Follow(rec, start, sent[1].recordedAt, sound);
    EXPECT_EQ(f.kinds.find('B'), std::string::npos);
    EXPECT_LE(Unmatched(f), 2u * static_cast<std::size_t>(client.Xruns())) << f.kinds;
    EXPECT_EQ(program.EndWith(SIGINT), 0) << program.Describe();
}

// Thousands of messages a cycle, odd ones among them: running status,
// note-ons of velocity 0, notes off the keyboard, system exclusive, clock,
// unknown statuses and stray data bytes. The program takes them all without
// a fault and plays a note afterwards as it should.
TEST_F(PlayJack, AFloodOfOddMidiLeavesTheProgramPlayingRightAfterwards) {
    const std::string kvx = dir.Path("pluck.kvx");
    CopyExample("pluck", kvx);
    const std::vector<std::int16_t> sound = Render(kvx, "C-4");
    Background program({"--play", kvx, "--jack"}, dir.Path(""), Env());
    ASSERT_TRUE(program.WaitFor("all 72 keys ready")) << program.Describe();
    TestClient client(server.Name());
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.ConnectTo("kavrilon")) << program.Describe();
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int cycle = 0; cycle < 40; ++cycle) {
        std::vector<std::vector<std::uint8_t>> burst;
        for (int i = 0; i < 1000; ++i) {
            const std::uint8_t note = static_cast<std::uint8_t>(next() % 128), vel = static_cast<std::uint8_t>(next() % 128);
            switch (next() % 8) {
                case 0: burst.push_back({0x90, note, vel}); break;
                case 1: burst.push_back({note, vel}); break;            // running status
                case 2: burst.push_back({0x93, note, 0}); break;        // a note-off in disguise
                case 3: burst.push_back({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); break;
                case 4: burst.push_back({0xF8}); break;                 // clock
                case 5: burst.push_back({0xF4, note}); break;           // undefined
                case 6: burst.push_back({0xB0, static_cast<std::uint8_t>(next() % 128), vel}); break;
                default: burst.push_back({0x80, note, vel}); break;
            }
        }
        client.SendBurst(std::move(burst));
    }
    client.Flush();
    client.Send(0xB0, 64, 0);    // pedal up
    client.Send(0xB0, 123, 0);   // all notes off
    client.Flush();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(program.Exited()) << program.Describe();
    client.Send(0x90, 60, 127);
    std::this_thread::sleep_for(600ms);
    client.Send(0x80, 60, 0);
    client.Flush();
    const std::vector<float> rec = client.Recording();
    const std::vector<SentEvent> sent = client.Sent();
    ASSERT_EQ(sent.size(), 4u);
    const std::size_t start = NoteStart(rec, sent[2].recordedAt, sound);
    ASSERT_LT(start, sent[3].recordedAt) << "the note was not heard";
    const Followed f = Follow(rec, start, sent[3].recordedAt, sound);
    EXPECT_LE(Unmatched(f), 2u * static_cast<std::size_t>(client.Xruns())) << f.kinds;
    EXPECT_GT(std::count(f.kinds.begin(), f.kinds.end(), 'A'), static_cast<long>(f.kinds.size() * 3 / 4)) << f.kinds;
    EXPECT_EQ(program.EndWith(SIGINT), 0) << program.Describe();
}

// The server going away leaves the program running; it says so once and
// still ends on Ctrl-C.
TEST_F(PlayJack, AServerThatGoesAwayIsSaidOnceAndThePlayModeGoesOn) {
    const std::string kvx = dir.Path("organ.kvx");
    CopyExample("organ", kvx);
    Background program({"--play", kvx, "--jack"}, dir.Path(""), Env());
    ASSERT_TRUE(program.WaitFor("all 72 keys ready")) << program.Describe();
    server.Stop();
    ASSERT_TRUE(program.WaitFor("JACK server went away", 1, 10s)) << program.Describe();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(program.Exited());
    EXPECT_EQ(Background::Count(program.Err(), "went away"), 1);
    EXPECT_EQ(program.EndWith(SIGINT), 0) << program.Describe();
}

TEST_F(PlayJack, WithoutAServerPlayEndsWithOneLineAndStatusOne) {
    server.Stop();
    const std::string kvx = dir.Path("organ.kvx");
    CopyExample("organ", kvx);
    Background program({"--play", kvx, "--jack"}, dir.Path(""), Env());
    for (int i = 0; i < 400 && !program.Exited(); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(program.Exited());
    EXPECT_EQ(program.EndWith(0), 1);
    EXPECT_NE(program.Err().find("no JACK"), std::string::npos) << program.Describe();
}

}  // namespace
