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
    const Outcome o = RunKavrilon({"slow.kvx", "slow.wav"}, dir.Path(), Home(), {{SIGINT, 2500}});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string wav = ReadFile(dir.Path("slow.wav"));
    ASSERT_GT(wav.size(), 44u);
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, wav.data() + 40, 4);
    EXPECT_EQ(dataSize, wav.size() - 44);
    const std::uint64_t full = 16ull * 25 * 96000 * 2;  // 400 s at 96000 Hz, in bytes
    EXPECT_LT(dataSize, full / 4);
}

TEST_F(ProgramTest, InteractiveModeEndsOnTwoCloseRequestsAndWritesTheConfiguration) {
    const Outcome o = RunKavrilon({}, dir.Path(), Home(), {{SIGTERM, 2500}, {SIGTERM, 500}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(Home() + "/kavrilon.cfg").size(), 29u);
    EXPECT_NE(o.out.find("***"), std::string::npos);  // the dedication after interactive mode
}

}  // namespace
