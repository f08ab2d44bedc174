// Runs the kavrilon executable itself: exit status, console output, files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/files.h"
#include "shell/run_program.h"
#include "support/scratch_dir.h"

namespace {

using namespace program_test;
using ProgramTest = ProgramFixture;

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

TEST_F(ProgramTest, CtrlCCancelsTheBuildAndKeepsAPlayableFile) {
    WriteLongRenderConfig(Home());
    WriteSlowInstrument(dir.Path("slow.kvx"));
    const Outcome o = RunKavrilon({"slow.kvx", "slow.wav", "--jobs", "1"}, dir.Path(), Home(), {{SIGINT, 2500}});
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;  // a script can tell the file is shortened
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


std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectPlayableWav(const std::string& path) {
    const std::string wav = ReadFile(path);
    ASSERT_GT(wav.size(), 44u) << path;
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, wav.data() + 40, 4);
    EXPECT_EQ(dataSize, wav.size() - 44);
}

// SIGHUP (the terminal closed) and SIGQUIT cancel as Ctrl-C does: the blocks
// so far are finished into a playable file, nothing else is left, and the
// status tells the file is shortened.
TEST_F(ProgramTest, HangupAndQuitCancelTheRenderWithStatus128PlusTheSignal) {
    WriteLongRenderConfig(Home());
    WriteSlowInstrument(dir.Path("slow.kvx"));
    for (int sig : {SIGHUP, SIGQUIT}) {
        const Outcome o = RunKavrilon({"slow.kvx", "slow.wav", "--jobs", "1"}, dir.Path(), Home(), {{sig, 2500}});
        EXPECT_EQ(o.status, 128 + sig) << o.err;
        ExpectPlayableWav(dir.Path("slow.wav"));
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"home", "slow.kvx", "slow.wav"}));
        std::filesystem::remove(dir.Path("slow.wav"));
    }
}

// A second Ctrl-C before the cancelled build has ended ends the program at
// once: no temporary file and nothing under the final name. The second is
// sent as soon as the program has taken the first (two sent together could
// reach it as one); finishing the cancelled file takes tens of milliseconds.
TEST_F(ProgramTest, ASecondCtrlCEndsAtOnceAndRemovesTheTemporaryFile) {
    WriteLongRenderConfig(Home());
    WriteSlowInstrument(dir.Path("slow.kvx"));
    ChildSetup twice;
    twice.whileRunning = [](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the build has begun, even under the sanitizers
        SendAndWaitUntilTaken(pid, SIGINT);
        ::kill(pid, SIGINT);
    };
    const Outcome o = RunKavrilon({"slow.kvx", "slow.wav", "--jobs", "1"}, dir.Path(), Home(), {}, twice);
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"home", "slow.kvx"}));
}

// A FIFO is refused as input and as output within a second, never waited on.
TEST_F(ProgramTest, AFifoIsRefusedAsInputAndAsOutputWithoutWaiting) {
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    ASSERT_EQ(::mkfifo(dir.Path("in.kvx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.Path("out.wav").c_str(), 0600), 0);
    const Outcome in = RunKavrilon({"in.kvx", "x.wav"}, dir.Path(), Home());
    EXPECT_EQ(in.status, 1);
    EXPECT_NE(in.err.find("in.kvx: cannot load parameter file: is a FIFO"), std::string::npos) << in.err;
    EXPECT_LT(in.elapsedMs, 1000);
    const Outcome out = RunKavrilon({"inst.kvx", "out.wav"}, dir.Path(), Home());
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("out.wav: cannot create the sample file \"out.wav\": is a FIFO"), std::string::npos)
        << out.err;
    EXPECT_LT(out.elapsedMs, 1000);
    EXPECT_FALSE(FileExists(dir.Path("x.wav")));
}

// kavrilon "*" out: the output directory is among the matches, and is skipped
// without a complaint.
TEST_F(ProgramTest, ABatchSkipsDirectoriesAmongItsMatches) {
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("a.kvx")));
    ASSERT_TRUE(SaveParams(dir.Path("b.kvx")));
    ASSERT_TRUE(MakeDirectory(dir.Path("out")));
    const Outcome o = RunKavrilon({"*", "out"}, dir.Path(), Home());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(NamesIn(dir.Path("out")), (std::vector<std::string>{"a.wav", "b.wav"}));
}

// A legal 250-byte name is written, and a replaced file keeps its mode.
TEST_F(ProgramTest, ALongOutputNameIsWrittenAndAReplacedFileKeepsItsMode) {
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    const std::string name = std::string(246, 'n') + ".wav";
    ASSERT_TRUE(WriteFileAtomically(dir.Path(name), "old", 3));
    ASSERT_EQ(::chmod(dir.Path(name).c_str(), 0600), 0);
    const Outcome o = RunKavrilon({"inst", name}, dir.Path(), Home());
    EXPECT_EQ(o.status, 0) << o.err;
    ExpectPlayableWav(dir.Path(name));
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Each failure line names the file and the reason.
TEST_F(ProgramTest, EveryFailureLineGivesItsReason) {
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    ASSERT_TRUE(SaveParams(dir.Path("inst.wav")));  // a parameter file that ends in .wav
    ASSERT_TRUE(WriteFileAtomically(dir.Path("short.kvx"), "KVX", 3));
    const std::string zeros(17002, '\0');
    ASSERT_TRUE(WriteFileAtomically(dir.Path("zeros.kvx"), zeros.data(), zeros.size()));
    ASSERT_TRUE(MakeDirectory(dir.Path("taken.wav")));
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"missing", "out.wav"}, "missing: cannot load parameter file: No such file or directory"},
        {{"short.kvx", "out.wav"}, "short.kvx: cannot load parameter file: its size is 3 bytes, not 17002 or 16487"},
        {{"zeros", "out.wav"}, "zeros.kvx: cannot load parameter file: not a parameter file (wrong signature)"},
        {{"inst", "no-dir/out.wav"}, "no-dir/out.wav: cannot create the sample file \"no-dir/out.wav\": No such file"},
        {{"inst", "taken.wav"}, "taken.wav: cannot create the sample file \"taken.wav\": Is a directory"},
        {{"inst.wav", "inst.wav"}, "inst.wav: is the input file itself; nothing rendered"},
        {{"inst", ""}, "\"\": the output name is empty; nothing rendered"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunKavrilon(c.args, dir.Path(), Home());
        EXPECT_EQ(o.status, 1) << c.line;
        EXPECT_NE(o.err.find("kavrilon: " + c.line), std::string::npos) << o.err;
    }
    EXPECT_EQ(ReadFile(dir.Path("inst.wav")).size(), 17002u);  // the input was not overwritten
}

// A full disk: a 64 KiB tmpfs where the machine allows mounting one, else a
// file-size limit on the program.
TEST_F(ProgramTest, AFullDiskIsReportedWithItsReasonAndLeavesNothing) {
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    const std::string disk = dir.Path("disk");
    ASSERT_TRUE(MakeDirectory(disk));
    const bool mounted = ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0;
    ChildSetup limit;
    if (!mounted) {
        limit.inChild = [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit l{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &l);
        };
    }
    const Outcome o = RunKavrilon({"inst", "disk/out.wav"}, dir.Path(), Home(), {}, limit);
    EXPECT_EQ(o.status, 1);
    const std::string reason = mounted ? "No space left on device" : "File too large";
    EXPECT_NE(o.err.find("disk/out.wav: cannot write the sample file \"disk/out.wav\": " + reason),
              std::string::npos)
        << o.err;
    EXPECT_TRUE(NamesIn(disk).empty());
    if (mounted) {
        EXPECT_EQ(::umount(disk.c_str()), 0);
    }
}

TEST_F(ProgramTest, ProgramHomeNamingAFileIsAnError) {
    ASSERT_TRUE(WriteFileAtomically(dir.Path("file"), "x", 1));
    const Outcome o = RunKavrilon({"?"}, dir.Path(), dir.Path("file"));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("KAVRILON_HOME"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Not a directory"), std::string::npos) << o.err;
}

// Without HOME the program used /tmp: a link planted there led it to chmod
// and fill another directory. Now it takes the password database's home, and
// a render creates and changes no directory.
TEST_F(ProgramTest, WithoutHomeALinkPlantedInTmpIsNeitherFollowedNorChmodded) {
    if (FileExists("/tmp/.config")) GTEST_SKIP() << "/tmp/.config exists already; not planting a link there";
    ClearAllParams();
    ASSERT_TRUE(SaveParams(dir.Path("inst.kvx")));
    const std::string target = dir.Path("victim");
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir("/tmp/.config", 0755), 0);
    ASSERT_EQ(::symlink(target.c_str(), "/tmp/.config/kavrilon"), 0);
    ChildSetup noHome;
    noHome.inChild = [] {
        for (const char* v : {"KAVRILON_HOME", "HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                              "XDG_RUNTIME_DIR"}) {
            ::unsetenv(v);
        }
    };
    const Outcome o = RunKavrilon({"inst", "out.wav"}, dir.Path(), Home(), {}, noHome);
    ::unlink("/tmp/.config/kavrilon");
    ::rmdir("/tmp/.config");
    EXPECT_EQ(o.status, 0) << o.err;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(NamesIn(target).empty());
}

// With standard output closed, /dev/null takes its place, not a file the
// program opens (here: the render's temporary file).
TEST_F(ProgramTest, AClosedStandardOutputIsNeverTakenByAFile) {
    WriteLongRenderConfig(Home());
    WriteSlowInstrument(dir.Path("slow.kvx"));
    std::string stdoutTarget;
    ChildSetup closed;
    closed.inChild = [] { ::close(1); };
    closed.whileRunning = [&stdoutTarget](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        std::error_code ec;
        stdoutTarget = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/1", ec).string();
        ::kill(pid, SIGINT);
    };
    const Outcome o = RunKavrilon({"slow.kvx", "slow.wav", "--jobs", "1"}, dir.Path(), Home(), {}, closed);
    EXPECT_EQ(stdoutTarget, "/dev/null");
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    ExpectPlayableWav(dir.Path("slow.wav"));
}

// SIGTERM or SIGHUP end interactive mode without the exit question: the
// configuration is written.
TEST_F(ProgramTest, InteractiveModeEndsOnOneHangupAndWritesTheConfiguration) {
    for (int sig : {SIGHUP, SIGTERM}) {
        std::filesystem::remove(Home() + "/kavrilon.cfg");
        const Outcome o = RunKavrilon({}, dir.Path(), Home(), {{sig, 2500}});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(ReadFile(Home() + "/kavrilon.cfg").size(), 29u);
    }
}

// The X server goes away under the start screen: the program ends within a
// second (it used to spin in Xlib's exit for ever) and writes its configuration.
TEST_F(ProgramTest, LosingTheDisplayEndsTheProgramWithinASecond) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    std::string display = std::to_string(200 + ::getpid() % 300);
    display.insert(display.begin(), ':');
    const pid_t server = ::fork();
    if (server == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    long killedAtMs = 0;
    ChildSetup window;
    window.inChild = [&display] {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("SDL_VIDEODRIVER");
        // What belonged to the dead connection is left unfreed on purpose.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    };
    const auto start = std::chrono::steady_clock::now();
    window.whileRunning = [&](pid_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        ::kill(server, SIGTERM);
        killedAtMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    const Outcome o = RunKavrilon({}, dir.Path(), Home(), {}, window);
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_LT(o.elapsedMs - killedAtMs, 1000);
    EXPECT_EQ(ReadFile(Home() + "/kavrilon.cfg").size(), 29u);
}
}  // namespace
