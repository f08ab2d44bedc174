// Runs the kavrilon executable itself: exit status, console output, files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not end by itself
    std::string out, err;
};

std::string ReadAllFrom(int fd) {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the program in dir with KAVRILON_HOME = home and no display; sends
// each signal after its delay (long enough for a sanitizer build to have
// started); gives up (and fails) after 20 s.
Outcome RunKavrilon(const std::vector<std::string>& args, const std::string& dir, const std::string& home,
            const std::vector<std::pair<int, int>>& signalsAfterMs = {}) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::setenv("KAVRILON_HOME", home.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv = {const_cast<char*>(KAVRILON_EXECUTABLE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KAVRILON_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::thread signaller([pid, signalsAfterMs] {
        for (const auto& [sig, ms] : signalsAfterMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::kill(pid, sig);
        }
    });
    std::thread watchdog;
    std::atomic<bool> done{false};
    watchdog = std::thread([pid, &done] {
        for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) ::kill(pid, SIGKILL);
    });
    Outcome o;
    std::thread errReader([&] { o.err = ReadAllFrom(err[0]); });
    o.out = ReadAllFrom(out[0]);
    errReader.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    done = true;
    watchdog.join();
    signaller.join();
    ::close(out[0]);
    ::close(err[0]);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

class ProgramTest : public ::testing::Test {
protected:
    std::string Home() const { return dir.Path("home"); }
    ScratchDir dir;
};

TEST_F(ProgramTest, HelpShowsTheUsageScreenWithoutTheClosingScreen) {
    const Outcome o = RunKavrilon({"?"}, dir.Path(), Home());
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("KAVRILON.EXE  [file1.kvx [file2 [note [-smprate]]]]"), std::string::npos);
    EXPECT_EQ(o.out.find("\033"), std::string::npos);  // not a terminal: plain text
    EXPECT_EQ(o.out.find("Orvella 2.1"), o.out.rfind("Orvella 2.1"));  // shown once
}

TEST_F(ProgramTest, RenderingWritesTheWaveFileAndLeavesTheConfigurationAlone) {
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    // A configuration with rate index 8 (66976 Hz) stays as it is.
    std::string cfg(29, '\0');
    cfg[0] = 10;
    std::memcpy(cfg.data() + 1, "KVXCFGVesh", 10);
    const std::uint8_t fields[17] = {32, 16, 0, 8, 1, 0, 1, 0, 1, 1, 1, 0, 0, 2, 3, 1, 15};
    std::memcpy(cfg.data() + 12, fields, 17);
    ASSERT_TRUE(MakeDirectory(Home()));
    ASSERT_TRUE(WriteFileAtomically(Home() + "/kavrilon.cfg", cfg.data(), cfg.size()));

    const Outcome o = RunKavrilon({"inst", "out.abc", "A-4", "-5"}, dir.Path(), Home());
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string wav = ReadFile(dir.Path("out.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    std::uint32_t rate = 0;
    std::memcpy(&rate, wav.data() + 24, 4);
    EXPECT_EQ(rate, 44100u);  // the rate argument, for this run only
    EXPECT_EQ(ReadFile(Home() + "/kavrilon.cfg"), cfg);
    EXPECT_NE(o.out.find("Orvella 2.1"), std::string::npos);
    EXPECT_EQ(o.out.find("***"), std::string::npos);  // no dedication with two or more arguments
}

TEST_F(ProgramTest, FailuresGiveStatusOneAndALinePerFile) {
    const Outcome single = RunKavrilon({"missing", "out.wav"}, dir.Path(), Home());
    EXPECT_EQ(single.status, 1);
    EXPECT_NE(single.err.find("missing"), std::string::npos);

    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    const Outcome unwritable = RunKavrilon({"inst.kvx", "no-such-dir/out.wav"}, dir.Path(), Home());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("no-such-dir/out.wav"), std::string::npos);
}

// A configuration with 96000 Hz and "(Const. duration)" on.
void WriteLongRenderConfig(const std::string& home) {
    std::string cfg(29, '\0');
    cfg[0] = 10;
    std::memcpy(cfg.data() + 1, "KVXCFGVesh", 10);
    const std::uint8_t fields[17] = {64, 32, 0, 10, 1, 0, 1, 0, 1, 1, 1, 1, 0, 2, 3, 1, 15};
    std::memcpy(cfg.data() + 12, fields, 17);
    ASSERT_TRUE(MakeDirectory(home));
    ASSERT_TRUE(WriteFileAtomically(home + "/kavrilon.cfg", cfg.data(), cfg.size()));
}

// An instrument that takes a minute to render: 32 filtered voices of 64
// harmonics for 25 seconds, made 32 times longer by "Rel. to:" five octaves
// down with "(Const. duration)".
void WriteSlowInstrument(const std::string& path) {
    ClearAllParams();
    gParams.VoiceCount = 32;
    gParams.HarmonicCount = 64;
    gParams.SoundLength = 65535;
    gParams.Note = 39 + 60;
    gParams.RelativeTo[0] = 1;
    gParams.RelativeTo[1] = 39;
    for (int v = 0; v < kMaxVoices; ++v) {
        for (int k = 0; k < kMaxHarmonics; ++k) gParams.Harmonics[v][k] = static_cast<std::uint8_t>(255 - 3 * k);
        gParams.VoiceFilter[v][0] = 1;  // a low pass that opens along the filter curve: new amplitudes every block
        gParams.VoiceFilter[v][1] = 0;
        gParams.VoiceFilter[v][2] = 255;
        gParams.VoiceFilter[v][3] = 255;
    }
    ASSERT_TRUE(SaveParams(path));
}

TEST_F(ProgramTest, CtrlCCancelsTheBuildAndKeepsAPlayableFile) {
    WriteLongRenderConfig(Home());
    WriteSlowInstrument(dir.Path("slow.kvx"));
    const Outcome o = RunKavrilon({"slow.kvx", "slow.wav"}, dir.Path(), Home(), {{SIGINT, 2500}});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string wav = ReadFile(dir.Path("slow.wav"));
    ASSERT_GT(wav.size(), 44u);
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, wav.data() + 40, 4);
    EXPECT_EQ(dataSize, wav.size() - 44);
    const std::uint64_t full = 32ull * 25 * 96000 * 2;  // 800 s at 96000 Hz, in bytes
    EXPECT_LT(dataSize, full / 4);
}

TEST_F(ProgramTest, InteractiveModeEndsOnTwoCloseRequestsAndWritesTheConfiguration) {
    const Outcome o = RunKavrilon({}, dir.Path(), Home(), {{SIGTERM, 2500}, {SIGTERM, 500}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(Home() + "/kavrilon.cfg").size(), 29u);
    EXPECT_NE(o.out.find("***"), std::string::npos);  // the dedication after interactive mode
}

}  // namespace
