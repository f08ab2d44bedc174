// The LV2 plug-in in a lilv host: it plays the command line's renders, follows
// its file, keeps sessions whole and stays real-time safe.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/allocation_hook.h"
#include "lv2_host.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "platform/files.h"
#include "support/fundamental.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using lv2_test::Host;

constexpr int kC4 = 60;  // MIDI note of C-4

std::string Example(const std::string& name) { return std::string(KAVRILON_SOURCE_DIR) + "/examples/" + name; }

// The rate argument of the command line for a table rate ("-5" ... "-:").
std::string RateArgument(int rate) {
    static const std::map<int, std::string> args = {{11025, "-1"}, {16744, "-2"}, {22050, "-3"}, {33488, "-4"},
                                                    {44100, "-5"}, {48000, "-6"}, {64000, "-7"}, {66976, "-8"},
                                                    {88200, "-9"}, {96000, "-:"}};
    return args.at(rate);
}

// The samples `kavrilon FILE OUT NOTE -rate` writes, as 16-bit values.
std::vector<std::int16_t> CommandLineRender(const std::string& file, int midiNote, int rate) {
    ScratchDir dir;
    const std::string out = dir.Path("note.wav");
    const std::string command = "KAVRILON_HOME='" + dir.Path() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                KAVRILON_EXECUTABLE + "' '" + file + "' '" + out + "' " + NoteText(midiNote - 21, true) +
                                " " + RateArgument(rate) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 44) return {};
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

std::vector<float> AsFloat(const std::vector<std::int16_t>& s) {
    std::vector<float> f(s.size());
    std::transform(s.begin(), s.end(), f.begin(), [](std::int16_t v) { return static_cast<float>(v) / 32768.0f; });
    return f;
}

std::size_t FirstSound(const std::vector<float>& s) {
    return static_cast<std::size_t>(std::find_if(s.begin(), s.end(), [](float v) { return v != 0.0f; }) - s.begin());
}

float LargestStep(const std::vector<float>& s, std::size_t from = 0) {
    float m = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return m;
}

// Runs blocks until the held note has sounded for at least `frames` frames
// (the key may still be rendering when the note starts); the audio from the
// note's first sound on, to the end of the last block run.
std::vector<float> HeldNote(Host& host, int note, std::size_t frames) {
    host.NoteOn(note, 127);
    std::vector<float> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        host.RunFrames(256, out);
        const std::size_t first = FirstSound(out);
        if (first < out.size() && out.size() - first >= frames) {
            out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first));
            return out;
        }
        if (first == out.size()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return {};
}

// A note that moves from one sound to another: pressed at the start of a
// block, run for `atOnce` frames at once, then at a quarter of real time
// (giving the new key time to render while the note sounds) until the sound
// leaves `before` (or `before` is nearly over), then a crossfade and `tail`
// frames more at once. `moved` is the first frame that is not `before`'s,
// `settled` the first after the crossfade.
struct MovingNote {
    std::vector<float> played;
    std::size_t moved = 0, settled = 0;
};

MovingNote PlayMovingNote(Host& host, int note, const std::vector<float>& before, std::size_t atOnce, std::size_t tail) {
    MovingNote n;
    host.NoteOn(note, 127);
    host.RunFrames(atOnce, n.played);
    const auto cross = static_cast<std::size_t>(std::lround(0.015 * host.Rate()));
    const auto start = std::chrono::steady_clock::now();
    const std::size_t first = n.played.size();
    while (n.played.size() + static_cast<std::size_t>(host.Rate()) < before.size()) {
        while (n.moved < n.played.size() && n.played[n.moved] == before[n.moved]) ++n.moved;
        if (n.moved < n.played.size()) break;
        host.RunFrames(256, n.played);
        const double seconds = 4.0 * static_cast<double>(n.played.size() - first) / host.Rate();
        std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
    }
    n.settled = n.moved + cross;
    if (n.moved < n.played.size() && n.played.size() < n.settled + tail) host.RunFrames(n.settled + tail - n.played.size(), n.played);
    return n;
}

// Frames of `played` from `from` on that are not `expected`'s.
std::size_t MismatchesFrom(const std::vector<float>& played, const std::vector<float>& expected, std::size_t from) {
    std::size_t bad = 0;
    for (std::size_t i = from; i < played.size(); ++i) bad += i >= expected.size() || played[i] != expected[i];
    return bad;
}

// The rendered note with its leading silence dropped, as the plug-in plays it.
std::vector<float> FromFirstSound(std::vector<float> s) {
    s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(FirstSound(s), s.size())));
    return s;
}

std::vector<float> Prefix(const std::vector<float>& s, std::size_t n) {
    return {s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(n, s.size()))};
}

// Samples of `expected` that `played` does not hold at the same place.
std::size_t Mismatches(const std::vector<float>& played, const std::vector<float>& expected) {
    std::size_t bad = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) bad += i >= played.size() || played[i] != expected[i];
    return bad;
}

std::string LogText(const Host& host) {
    std::string s;
    for (const lv2_test::LogLine& l : host.Log()) s += l.type + ": " + l.text;
    return s;
}

InstrumentParams ReadExample(const std::string& name) {
    InstrumentParams p = DefaultParams();
    EXPECT_TRUE(ReadParamImage(Example(name), p)) << name;
    return p;
}

// The pad with its first voice louder: the same instrument, edited.
InstrumentParams EditedPad() {
    InstrumentParams p = ReadExample("pad.kvx");
    p.VoiceVolume[0] = static_cast<std::int8_t>(p.VoiceVolume[0] / 2);
    p.Harmonics[0][1] = static_cast<std::uint8_t>(255 - p.Harmonics[0][1]);
    return p;
}

class PluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("LV2_PATH", KAVRILON_LV2_DIR, 1); }

    // A copy of an example instrument in the scratch directory.
    std::string Copy(const std::string& example, const std::string& as) {
        const std::string path = dir_.Path(as);
        fs::copy_file(Example(example), path, fs::copy_options::overwrite_existing);
        return path;
    }

    // Sets the file and waits for the plug-in's report of the load.
    static void Load(Host& host, const std::string& path) {
        host.SetPath(path);
        ASSERT_TRUE(host.RunUntilStatus("loaded")) << path;
    }

    ScratchDir dir_;
};

TEST_F(PluginTest, IsFoundOnTheBuildTreesPathAndInstantiated) {
    Host host(48000);
    ASSERT_TRUE(host.Ok());
    host.Run(256);
    host.GetProperties();
    host.Run(256);
    EXPECT_TRUE(host.FileNotices().empty()) << "no file was set";
}

// At each of the four standard rates a held note at full velocity and unity
// level is the command line's render / 32768, sample for sample, and ends
// where the render ends.
TEST_F(PluginTest, HeldNoteIsTheCommandLineRenderAtTheStandardRates) {
    const std::string file = Copy("organ.kvx", "organ.kvx");
    for (const int rate : {44100, 48000, 88200, 96000}) {
        SCOPED_TRACE(rate);
        const std::vector<float> expected = FromFirstSound(AsFloat(CommandLineRender(file, kC4, rate)));
        ASSERT_GT(expected.size(), 1000u);
        Host host(rate);
        ASSERT_TRUE(host.Ok());
        Load(host, file);
        const std::vector<float> played = Prefix(HeldNote(host, kC4, expected.size() + 2048), expected.size() + 2048);
        ASSERT_EQ(played.size(), expected.size() + 2048);
        EXPECT_EQ(Mismatches(played, expected), 0u);
        EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(expected.size()), played.end(),
                                [](float v) { return v == 0.0f; }))
            << "the note goes on after the render's end";
    }
}

// At a rate outside the table the keys are rendered at the nearest table
// rate and converted: the pitch is the render's.
TEST_F(PluginTest, PitchIsRightAtRatesOutsideTheTable) {
    const std::string file = Copy("organ.kvx", "organ.kvx");
    for (const auto& [rate, nearest] : std::vector<std::pair<int, int>>{{32000, 33488}, {50000, 48000}}) {
        SCOPED_TRACE(rate);
        const std::vector<std::int16_t> reference = CommandLineRender(file, kC4 + 9, nearest);
        ASSERT_GT(reference.size(), 30000u);
        const double expected = StrongestFrequency(reference, 4096, nearest);
        Host host(rate);
        ASSERT_TRUE(host.Ok());
        Load(host, file);
        const std::vector<float> played = HeldNote(host, kC4 + 9, 4096 + 16384);
        ASSERT_FALSE(played.empty());
        std::vector<std::int16_t> asInt(played.size());
        std::transform(played.begin(), played.end(), asInt.begin(),
                       [](float v) { return static_cast<std::int16_t>(std::lround(v * 32767.0f)); });
        const double heard = StrongestFrequency(asInt, 4096, rate);
        EXPECT_NEAR(heard, expected, expected * 0.002) << "render " << expected << " Hz at " << nearest;
    }
}

// The file replaced by an atomic rename while a note sounds: the note moves
// to the new sound without a step, and plays the new render once the
// crossfade is over.
TEST_F(PluginTest, FileRewrittenByRenameChangesTheSoundingNoteWithoutAStep) {
    const std::string file = Copy("pad.kvx", "pad.kvx");
    const std::string edited = dir_.Path("edited.kvx");
    ASSERT_TRUE(WriteParamImage(EditedPad(), edited));
    const int rate = 44100;
    const std::vector<float> before = AsFloat(CommandLineRender(file, kC4, rate));
    const std::vector<float> after = AsFloat(CommandLineRender(edited, kC4, rate));
    // The note starts at the first sound of the instrument that plays then.
    const std::size_t lead = FirstSound(before);
    ASSERT_GT(before.size(), lead + 3 * 44100u);
    ASSERT_GT(after.size(), lead + 3 * 44100u);

    Host host(rate);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    std::vector<float> played = HeldNote(host, kC4, 256);
    ASSERT_FALSE(played.empty());
    // In real time from here: the plug-in looks at the file a few times a second.
    const auto start = std::chrono::steady_clock::now();
    bool renamed = false;
    while (played.size() < 2 * 44100u + 22050u) {
        if (!renamed && played.size() >= 22050) {
            ASSERT_TRUE(WriteParamImage(EditedPad(), file));
            renamed = true;
        }
        host.RunFrames(256, played);
        std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(played.size()) / rate));
    }
    const std::vector<std::string> statuses = host.Statuses();
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(), [](const std::string& s) { return s.find("loaded") == 0; }), 2)
        << "loaded once by the patch:Set and once after the rename";
    const std::vector<float> a(before.begin() + static_cast<std::ptrdiff_t>(lead), before.end());
    const std::vector<float> b(after.begin() + static_cast<std::ptrdiff_t>(lead), after.end());
    EXPECT_LE(LargestStep(played), std::max(LargestStep(a), LargestStep(b)));
    // The last half second is the edited instrument's render.
    const std::size_t from = played.size() - 22050;
    std::size_t bad = 0;
    float worst = 0;  // for the message
    for (std::size_t i = from; i < played.size(); ++i) {
        bad += played[i] != b[i];
        worst = std::max(worst, std::fabs(played[i] - b[i]));
    }
    EXPECT_EQ(bad, 0u) << "largest difference " << worst;
    std::size_t same = 0;
    for (std::size_t i = from; i < played.size(); ++i) same += played[i] == a[i];
    EXPECT_LT(same, 22050u / 2) << "the edit did not change the sound";
}

// A patch:Set of the path that plays reloads the file, even when nothing
// about the file on disk tells that it changed.
TEST_F(PluginTest, SettingTheSamePathAgainReloadsIt) {
    const std::string file = Copy("organ.kvx", "organ.kvx");
    const std::vector<float> organ = FromFirstSound(AsFloat(CommandLineRender(Example("organ.kvx"), kC4, 44100)));
    const std::vector<float> organFromStart = AsFloat(CommandLineRender(Example("organ.kvx"), kC4, 44100));
    const std::vector<float> pad = AsFloat(CommandLineRender(Example("pad.kvx"), kC4, 44100));
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    // The pad written over the organ in place, with the organ's time stamps.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const InstrumentParams p = ReadExample("pad.kvx");
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.write(reinterpret_cast<const char*>(&p), sizeof p);
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    std::vector<float> unused;
    host.RunFrames(44100, unused);  // a second of checks that see no change
    EXPECT_EQ(Mismatches(HeldNote(host, kC4, 20000), Prefix(organ, 20000)), 0u) << "reloaded without a patch:Set";
    host.Midi({0xB0, 120, 0});
    host.RunFrames(4096, unused);
    Load(host, file);
    // A note played at once starts with the organ and moves to the pad.
    const MovingNote n = PlayMovingNote(host, kC4, organFromStart, 256, 22050);
    ASSERT_LT(n.moved, n.played.size()) << "the note never moved to the pad";
    EXPECT_EQ(MismatchesFrom(n.played, pad, n.settled), 0u);
}

// A file that cannot be played leaves the instrument that plays, and the
// reason reaches the log and the host.
TEST_F(PluginTest, AFileThatCannotBePlayedKeepsTheSoundAndSaysWhy) {
    const std::string file = Copy("organ.kvx", "organ.kvx");
    const std::string zeros = dir_.Path("zeros.kvx");
    const std::string shortFile = dir_.Path("short.kvx");
    std::ofstream(zeros, std::ios::binary) << std::string(kParamFileSize, '\0');
    std::ofstream(shortFile, std::ios::binary) << "KVX";
    const struct Case {
        std::string path, reason;
    } cases[] = {
        {dir_.Path("missing.kvx"), "No such file or directory"},
        {dir_.Path(), "Is a directory"},
        {zeros, "not a parameter file"},
        {shortFile, "3 bytes"},
    };
    const std::vector<float> organ = FromFirstSound(AsFloat(CommandLineRender(file, kC4, 44100)));
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    std::vector<float> unused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        host.SetPath(c.path);
        ASSERT_TRUE(host.RunUntilStatus(c.reason));
        EXPECT_TRUE(host.LogHas("Error", c.reason));
        ASSERT_FALSE(host.FileNotices().empty());
        EXPECT_EQ(host.FileNotices().back(), file) << "the file that plays";
        EXPECT_EQ(Mismatches(HeldNote(host, kC4, 20000), Prefix(organ, 20000)), 0u);
        host.Midi({0xB0, 120, 0});
        host.RunFrames(4096, unused);
    }
}

// Until a file has loaded, the name given is followed: the file is loaded
// when it appears. A file written in place in two steps is taken only whole.
TEST_F(PluginTest, FollowsAFileThatAppearsAndTakesItOnlyWhole) {
    const std::string file = dir_.Path("later.kvx");
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    host.SetPath(file);
    ASSERT_TRUE(host.RunUntilStatus("No such file or directory"));
    const InstrumentParams organ = ReadExample("organ.kvx");
    const auto* bytes = reinterpret_cast<const char*>(&organ);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes, kParamFileSize / 2);
    }
    ASSERT_TRUE(host.RunUntilStatus("its size is 8501 bytes"));
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(bytes + kParamFileSize / 2, kParamFileSize - kParamFileSize / 2);
    }
    ASSERT_TRUE(host.RunUntilStatus("loaded " + file));
    const std::vector<float> expected = FromFirstSound(AsFloat(CommandLineRender(Example("organ.kvx"), kC4, 44100)));
    EXPECT_EQ(Mismatches(HeldNote(host, kC4, 20000), Prefix(expected, 20000)), 0u);
}

// The level control scales the output; the release control sets the fade
// after a note-off.
TEST_F(PluginTest, LevelAndReleaseControlsReachThePlayer) {
    const std::string file = Copy("organ.kvx", "organ.kvx");
    const std::vector<float> organ = FromFirstSound(AsFloat(CommandLineRender(file, kC4, 44100)));
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    host.level = -20.0f;
    std::vector<float> out;
    host.RunFrames(1024, out);  // the change is ramped over 10 ms
    const std::vector<float> quiet = HeldNote(host, kC4, 20000);
    ASSERT_GE(quiet.size(), 20000u);
    for (std::size_t i = 0; i < 20000; i += 97) ASSERT_NEAR(quiet[i], organ[i] * 0.1f, 1e-6f) << i;
    // Back to 0 dB while the note sounds: a ramp, no step beyond the note's own.
    host.level = 0.0f;
    out.assign(1, quiet.back());
    host.RunFrames(8192, out);
    EXPECT_LE(LargestStep(out), LargestStep(organ));
    // 10 ms from -20 dB to 0 dB: under half the way (gain < 0.55) in the first 200 frames.
    int checked = 0, loud = 0;
    for (std::size_t i = 1; i < 200; ++i) {
        const float rendered = organ[quiet.size() - 1 + i];
        if (std::fabs(rendered) < 0.01f) continue;
        ++checked;
        loud += out[i] / rendered > 0.55f;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(loud, 0) << "the level jumped";
    std::size_t bad = 0;
    for (std::size_t i = 512; i < out.size(); ++i) bad += out[i] != organ[quiet.size() - 1 + i];
    EXPECT_EQ(bad, 0u) << "at 0 dB again the samples are the render's";
    for (const float ms : {5.0f, 500.0f}) {
        SCOPED_TRACE(ms);
        host.release = ms;
        host.Midi({0xB0, 120, 0});
        host.RunFrames(4096, out);
        HeldNote(host, kC4, 4410);
        host.NoteOff(kC4);
        out.clear();
        host.RunFrames(44100, out);
        // Sound 3/4 of the release time after the note-off, none after it.
        const auto at = static_cast<std::size_t>(ms * 44.1f);
        EXPECT_TRUE(std::any_of(out.begin() + static_cast<std::ptrdiff_t>(at * 3 / 4), out.begin() + static_cast<std::ptrdiff_t>(at * 3 / 4 + 256),
                                [](float v) { return v != 0.0f; }));
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(at + 256), out.end(), [](float v) { return v == 0.0f; }));
    }
}

// Saved, the file deleted, restored into a new instance: the instrument as
// saved plays, and the log says the session's copy was used.
TEST_F(PluginTest, StateRestoredWithTheFileGonePlaysTheSavedInstrument) {
    const std::string file = Copy("choir.kvx", "choir.kvx");
    const std::vector<float> choir = FromFirstSound(AsFloat(CommandLineRender(file, kC4, 48000)));
    const std::string session = dir_.Path("session.lv2");
    fs::create_directory(session);
    {
        Host host(48000);
        ASSERT_TRUE(host.Ok());
        Load(host, file);
        ASSERT_TRUE(host.SaveState(session));
    }
    fs::remove(file);
    std::ifstream in(session + "/state.ttl");
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(saved.find("<urn:kavrilon:lv2:file>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<urn:kavrilon:lv2:image>"), std::string::npos) << saved;
    Host host(48000);
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.RestoreState(session + "/state.ttl"));
    EXPECT_TRUE(host.LogHas("Warning", "as saved in the session")) << LogText(host);
    EXPECT_EQ(Mismatches(HeldNote(host, kC4, choir.size()), choir), 0u);
    // The file put back is followed again.
    host.Midi({0xB0, 120, 0});
    fs::copy_file(Example("organ.kvx"), file);
    ASSERT_TRUE(host.RunUntilStatus("loaded "));
}

// A state written by hand with only the file's property loads the file.
TEST_F(PluginTest, HandWrittenStateWithOnlyThePathLoadsTheFile) {
    fs::create_directory(dir_.Path("preset.lv2"));
    const std::string file = Copy("bell.kvx", "preset.lv2/bell.kvx");
    std::ofstream(dir_.Path("preset.lv2/state.ttl"))
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "<> a pset:Preset ;\n"
           "  lv2:appliesTo <urn:kavrilon:lv2:instrument> ;\n"
           "  state:state [ <urn:kavrilon:lv2:file> <bell.kvx> ] .\n";
    const std::vector<float> bell = FromFirstSound(AsFloat(CommandLineRender(file, kC4, 44100)));
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.RestoreState(dir_.Path("preset.lv2/state.ttl")));
    EXPECT_TRUE(host.LogHas("Note", "from the file")) << LogText(host);
    EXPECT_EQ(Mismatches(HeldNote(host, kC4, 30000), Prefix(bell, 30000)), 0u);
}

// A note sent in the same block as a patch:Set, while the file is read and
// its keys rendered, plays (however long the render takes).
TEST_F(PluginTest, NoteSentDuringAReloadPlays) {
    const std::string file = Copy("pluck.kvx", "inst.kvx");
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        host.SetPath(Example(round % 2 == 0 ? "bell.kvx" : "pluck.kvx"), 17);
        host.NoteOn(48 + 5 * round, 127, 100);
        std::vector<float> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (FirstSound(out) == out.size() && std::chrono::steady_clock::now() < end) {
            host.RunFrames(256, out);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_LT(FirstSound(out), out.size()) << "the note never sounded";
        host.Midi({0xB0, 123, 0});
        host.RunFrames(4096, out);
    }
}

// A heavy edit of the pad (32 filtered voices of 64 harmonics) whose keys
// take a tenth of a second and more to render.
InstrumentParams HeavyPad() {
    InstrumentParams p = ReadExample("pad.kvx");
    p.VoiceCount = 32;
    p.HarmonicCount = 64;
    for (int v = 0; v < kMaxVoices; ++v) {
        for (int k = 0; k < kMaxHarmonics; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(255 - 3 * k);
        p.VoiceFilter[v][0] = 1;
        p.VoiceFilter[v][1] = 0;
        p.VoiceFilter[v][3] = 255;
    }
    return p;
}

// A note sent right after a patch:Set of the changed file, once the player
// has taken the new instrument and before its key is rendered: it sounds at
// once, sample for sample the old render, and later is the new render at the
// same time position.
TEST_F(PluginTest, NoteSentRightAfterAReloadPlaysTheOldSoundThenTheNew) {
    const std::string file = dir_.Path("pad.kvx");
    const std::string edited = dir_.Path("edited.kvx");
    ASSERT_TRUE(WriteParamImage(ReadExample("pad.kvx"), file));
    ASSERT_TRUE(WriteParamImage(HeavyPad(), edited));
    const int rate = 44100;
    const std::vector<float> before = AsFloat(CommandLineRender(file, kC4, rate));
    const std::vector<float> after = AsFloat(CommandLineRender(edited, kC4, rate));
    ASSERT_GT(before.size(), 6u * rate);
    ASSERT_GT(after.size(), 6u * rate);

    Host host(rate);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    ASSERT_FALSE(HeldNote(host, kC4, 256).empty());  // the key of the old instrument is ready
    std::vector<float> unused;
    host.Midi({0xB0, 123, 0});
    host.RunFrames(4096, unused);
    // The heavy pad written over the file in place, with its time stamps, so
    // that only the patch:Set reloads it.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const InstrumentParams heavy = HeavyPad();
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.write(reinterpret_cast<const char*>(&heavy), sizeof heavy);
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    host.SetPath(file);
    host.Run(256);
    ASSERT_TRUE(host.WaitForWorker());  // the file is read and the player has the new instrument
    host.Run(256);                      // which the audio thread takes at the start of the block
    // 4096 frames at once: far quicker than the new key renders.
    const MovingNote n = PlayMovingNote(host, kC4, before, 4096, 22050);
    const std::vector<float>& played = n.played;
    EXPECT_EQ(Mismatches(played, Prefix(before, 4096)), 0u) << "the note did not start with the old sound";
    ASSERT_LT(n.moved, played.size()) << "the note never moved to the new sound";
    EXPECT_GE(n.moved, 4096u);
    EXPECT_EQ(MismatchesFrom(played, after, n.settled), 0u) << "after the crossfade, from " << n.settled;
    EXPECT_LE(LargestStep(played), std::max(LargestStep(before), LargestStep(after)));
}

// A flood of notes while the file is set and rewritten over and over: nothing
// faults (under the sanitizers too), and the output stays finite and within
// what the voices can sum to.
TEST_F(PluginTest, NotesDuringReloadsDoNotFault) {
    const std::string file = Copy("pluck.kvx", "inst.kvx");
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    std::mt19937 random(24);
    std::vector<float> out;
    for (int block = 0; block < 600; ++block) {
        if (block % 50 == 0) host.SetPath(Example(block % 100 == 0 ? "bell.kvx" : "pluck.kvx"), 17);
        if (block % 50 == 25) {
            ASSERT_TRUE(WriteParamImage(block % 100 == 25 ? EditedPad() : ReadExample("organ.kvx"), file));
        }
        for (int n = 0; n < 4; ++n) {
            const int note = 20 + static_cast<int>(random() % 80);
            host.Midi({static_cast<std::uint8_t>(random() % 3 == 0 ? 0x80 : 0x90), static_cast<std::uint8_t>(note), 127},
                      static_cast<std::uint32_t>(random() % 256));
        }
        host.RunFrames(256, out);
        if (block % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(host.WaitForWorker());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 64.0f; }));
    // And it still plays.
    host.Midi({0xB0, 123, 0});
    EXPECT_FALSE(HeldNote(host, kC4, 256).empty()) << LogText(host);
}

// run() allocates nothing, with 32 notes sounding and a reload under way.
TEST_F(PluginTest, RunAllocatesNothing) {
    const std::size_t before = allocation_hook::Count();
    {
        allocation_hook::Counting counting;
        int* volatile counted = new int(1);  // volatile: kept, not optimised away
        delete counted;
        void* volatile alsoCounted = std::malloc(16);
        std::free(alsoCounted);
    }
    ASSERT_GE(allocation_hook::Count() - before, 1u) << "the counter sees no allocation";
    const std::string file = Copy("pad.kvx", "pad.kvx");
    Host host(44100);
    ASSERT_TRUE(host.Ok());
    Load(host, file);
    std::vector<float> out;
    for (int note = 40; note < 72; ++note) host.NoteOn(note, 100, static_cast<std::uint32_t>(note));
    host.RunFrames(44100 / 2, out);
    host.CountAllocationsInRun(true);
    ASSERT_TRUE(WriteParamImage(EditedPad(), file));
    host.SetPath(file);
    for (int block = 0; block < 200; ++block) {
        host.Midi({0x90, static_cast<std::uint8_t>(40 + block % 32), 90}, 3);
        host.Run(256);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.CountAllocationsInRun(false);
    EXPECT_EQ(host.AllocationsInRun(), 0);
    EXPECT_TRUE(host.WaitForWorker());
    const std::vector<std::string> statuses = host.Statuses();
    EXPECT_GE(std::count_if(statuses.begin(), statuses.end(), [](const std::string& s) { return s.find("loaded") == 0; }), 2)
        << "the reload happened while counting";
}

}  // namespace
