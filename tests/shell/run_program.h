// Runs the kavrilon executable itself for the program's tests: exit status,
// console output, files; and the instruments and settings those tests use.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "params/param_layout.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace program_test {

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not end by itself
    std::string out, err;
    long elapsedMs = 0;  // from the start to the end of the program
};

// What a test changes about the program's process: run in the child before
// the program starts, and in the test while it runs (given its pid).
struct ChildSetup {
    std::function<void()> inChild;
    std::function<void(pid_t)> whileRunning;
};

inline std::string ReadAllFrom(int fd) {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the program in dir with KAVRILON_HOME = home and no display; sends
// each signal after its delay (long enough for a sanitizer build to have
// started); gives up (and fails) after 20 s.
inline Outcome RunKavrilon(const std::vector<std::string>& args, const std::string& dir, const std::string& home,
            const std::vector<std::pair<int, int>>& signalsAfterMs = {}, const ChildSetup& setup = {}) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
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
        if (setup.inChild) setup.inChild();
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
    std::thread watcher([&] {
        if (setup.whileRunning) setup.whileRunning(pid);
    });
    std::thread errReader([&] { o.err = ReadAllFrom(err[0]); });
    o.out = ReadAllFrom(out[0]);
    errReader.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    o.elapsedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start).count());
    done = true;
    watcher.join();
    watchdog.join();
    signaller.join();
    ::close(out[0]);
    ::close(err[0]);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// Whether the process still has `sig` pending, sent to it as a whole and not
// yet taken by one of its threads (false also when it has ended).
inline bool SignalPending(pid_t pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    }
    return false;
}

// Sends `sig` and waits until the process has taken it (up to 10 s), so that
// a signal sent next is not merged with it into one.
inline void SendAndWaitUntilTaken(pid_t pid, int sig) {
    ::kill(pid, sig);
    for (int i = 0; i < 200000 && SignalPending(pid, sig); ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// A configuration with 96000 Hz and "(Const. duration)" on.
inline void WriteLongRenderConfig(const std::string& home) {
    std::string cfg(29, '\0');
    cfg[0] = 10;
    std::memcpy(cfg.data() + 1, "KVXCFGVesh", 10);
    const std::uint8_t fields[17] = {64, 32, 0, 10, 1, 0, 1, 0, 1, 1, 1, 1, 0, 2, 3, 1, 15};
    std::memcpy(cfg.data() + 12, fields, 17);
    ASSERT_TRUE(MakeDirectory(home));
    ASSERT_TRUE(WriteFileAtomically(home + "/kavrilon.cfg", cfg.data(), cfg.size()));
}

// An instrument that takes about a quarter of a minute to render on one
// thread (run it with --jobs 1): 32 voices of 64 harmonics, each frequency
// modulated (a voice path rendered sample by sample), for 25 seconds, made
// 32 times longer by "Rel. to:" five octaves down with "(Const. duration)".
inline void WriteSlowInstrument(const std::string& path) {
    ClearAllParams();
    gParams.VoiceCount = 32;
    gParams.HarmonicCount = 64;
    gParams.SoundLength = 65535;
    gParams.Note = 39 + 60;
    gParams.RelativeTo[RelativeToBytes::kOn] = 1;
    gParams.RelativeTo[RelativeToBytes::kNote] = 39;
    for (int v = 0; v < kMaxVoices; ++v) {
        for (int k = 0; k < kMaxHarmonics; ++k) {
            gParams.Harmonics[v][k] = static_cast<std::uint8_t>(255 - 3 * k);
            gParams.ModHarmonics[v][k] = static_cast<std::uint8_t>(k < 8 ? 200 : 0);
        }
        gParams.TransformType[v] = 1;
        gParams.TransformScale[v] = 255;
    }
    ASSERT_TRUE(SaveParams(path));
}

// A scratch directory to run in, with a home directory for the program.
class ProgramFixture : public ::testing::Test {
protected:
    std::string Home() const { return dir.Path("home"); }
    ScratchDir dir;
};

}  // namespace program_test
