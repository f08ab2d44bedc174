// The program under signals and resource limits: many builds cut by two
// signals, threads that cannot be made, a file-size limit, a closed pipe on
// standard output after the renders.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "shell/run_program.h"

namespace {

using namespace program_test;
using ProgramLimitsTest = ProgramFixture;

// The program's temporary files in dir.
int TemporariesIn(const std::string& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        n += e.path().filename().string().rfind(".kavrilon-", 0) == 0;
    }
    return n;
}

int WavFilesIn(const std::string& dir, std::uintmax_t biggerThan) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        n += e.path().extension() == ".wav" && e.file_size() > biggerThan;
    }
    return n;
}

// A sine of 1.5 s.
void WriteSine(const std::string& path) {
    ClearAllParams();
    gParams.SoundLength = 4000;
    ASSERT_TRUE(SaveParams(path));
}

// Waits (up to 15 s) until dir holds n temporary files.
bool WaitForTemporaries(const std::string& dir, int n) {
    for (int i = 0; i < 1500; ++i) {
        if (TemporariesIn(dir) >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// "s<i>.kvx".
std::string InstrumentName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "s%d.kvx", i);
    return name;
}

void SetLimit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) ::_exit(126);
}

// A hundred builds at once, each with its temporary file, when Ctrl-C and a
// second signal come: the program ends at once and leaves none of them. Each
// build is slow, so that none has ended before the last has started (one
// voice's sine, rendered in well under a second, could be).
TEST_F(ProgramLimitsTest, ASecondSignalDuringAHundredBuildsLeavesNoTemporaryFile) {
    WriteLongRenderConfig(Home());
    for (int i = 0; i < 100; ++i) WriteSlowInstrument(dir.Path(InstrumentName(i)));
    bool allOpen = false;
    ChildSetup setup;
    setup.whileRunning = [&](pid_t pid) {
        allOpen = WaitForTemporaries(dir.Path("out"), 100);
        ::kill(pid, SIGINT);
        ::kill(pid, SIGTERM);
    };
    const Outcome o = RunKavrilon({"s*.kvx", "out", "--jobs", "100", "--quiet"}, dir.Path(), Home(), {}, setup);
    ASSERT_TRUE(allOpen) << "the hundred builds did not all start";
    EXPECT_TRUE(o.status == 128 + SIGINT || o.status == 128 + SIGTERM) << o.status << o.err;
    EXPECT_EQ(TemporariesIn(dir.Path("out")), 0);
}

// Under a memory limit only some of 64 worker threads can be made: the run
// goes on with those, and every file is rendered.
TEST_F(ProgramLimitsTest, ThreadsThatCannotBeMadeLeaveTheRunToThoseThatWere) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    // An example instrument: its builds need memory of their own besides the threads' stacks.
    const std::string organ = std::string(KAVRILON_SOURCE_DIR) + "/examples/organ.kvx";
    for (int i = 0; i < 64; ++i) std::filesystem::copy_file(organ, dir.Path(InstrumentName(i)));
    ChildSetup setup;
    setup.inChild = [] {
        SetLimit(RLIMIT_STACK, 8u << 20);  // each thread's stack: 8 MiB
        SetLimit(RLIMIT_AS, 300000u << 10);  // room for fewer than 64 of them
    };
    const Outcome o = RunKavrilon({"s*.kvx", "out", "--jobs", "64", "--quiet"}, dir.Path(), Home(), {}, setup);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(WavFilesIn(dir.Path("out"), 44), 64);
    EXPECT_EQ(TemporariesIn(dir.Path("out")), 0);
}

// A file-size limit makes the write fail: reported with its reason like a
// full disk, nothing left behind, instead of SIGXFSZ killing the program.
TEST_F(ProgramLimitsTest, AFileSizeLimitIsReportedAndLeavesNothing) {
    WriteSine(dir.Path("sine.kvx"));
    ChildSetup setup;
    setup.inChild = [] { SetLimit(RLIMIT_FSIZE, 50 * 1024); };
    const Outcome o = RunKavrilon({"sine.kvx", "sine.wav", "--quiet"}, dir.Path(), Home(), {}, setup);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("sine.wav"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("File too large"), std::string::npos) << o.err;
    EXPECT_FALSE(FileExists(dir.Path("sine.wav")));
    EXPECT_EQ(TemporariesIn(dir.Path()), 0);
}

// Standard output (and standard error) a pipe nobody reads: the closing
// screen and the failure lines cannot be written, but the renders were
// complete, so the status is theirs, not that of a cancelled run.
TEST_F(ProgramLimitsTest, AClosedPipeAfterTheRendersKeepsTheirStatus) {
    ASSERT_TRUE(MakeDirectory(dir.Path("in")));
    for (int i = 0; i < 3; ++i) WriteSine(dir.Path("in/" + InstrumentName(i)));
    const auto closedPipeOn = [](std::vector<int> fds) {
        return [fds] {
            int p[2];
            if (::pipe(p) != 0) ::_exit(126);
            ::close(p[0]);
            for (const int fd : fds) ::dup2(p[1], fd);
        };
    };
    ChildSetup stdoutClosed{closedPipeOn({1}), {}};
    for (const char* jobs : {"1", "3"}) {
        const Outcome o = RunKavrilon({"in/*.kvx", "out", "--jobs", jobs}, dir.Path(), Home(), {}, stdoutClosed);
        EXPECT_EQ(o.status, 0) << jobs << o.err;
        EXPECT_EQ(WavFilesIn(dir.Path("out"), 44), 3) << jobs;
    }
    ASSERT_TRUE(WriteFileAtomically(dir.Path("in/broken.kvx"), "x", 1));
    ChildSetup bothClosed{closedPipeOn({1, 2}), {}};
    const Outcome failed = RunKavrilon({"in/*.kvx", "out"}, dir.Path(), Home(), {}, bothClosed);
    EXPECT_EQ(failed.status, 1) << "one file did not load";
    EXPECT_EQ(TemporariesIn(dir.Path("out")), 0);
}

}  // namespace
