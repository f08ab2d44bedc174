// The play mode's arguments and its reloads: a file replaced by a rename is
// taken, a file written in place in two pieces is taken only whole, a broken
// file is refused with its reason while the play mode goes on, and a signal
// ends it with status 0. The sound goes to ALSA's null PCM here, and the
// process loads no window library for it; a PCM that does not open ends the
// play mode with its reason. (What it plays is checked through JACK in
// play_jack_test.cpp.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "background_program.h"
#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/files.h"
#include "shell/instrument_watch.h"
#include "shell/play_mode.h"
#include "support/scratch_dir.h"

namespace {

using program_test::Background;
using namespace std::chrono_literals;

TEST(PlayArguments, AFileAndAnOptionalRate) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        int rate;  // 0: none
        const char* error;  // part of the error, "" for none
    };
    const Case cases[] = {
        {{"a.kvx"}, "a.kvx", 0, ""},
        {{"a.kvx", "-6"}, "a.kvx", 6, ""},
        {{"a", "/:"}, "a", 10, ""},
        {{}, "", 0, "needs a parameter file"},
        {{"a", "-0"}, "", 0, "\"-0\" not understood"},
        {{"a", "C-4"}, "", 0, "\"C-4\" not understood"},
        {{"a", "-6", "b"}, "", 0, "nothing more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const PlayArguments a = ReadPlayArguments(c.args);
        if (*c.error != '\0') {
            EXPECT_NE(a.error.find(c.error), std::string::npos) << a.error;
            continue;
        }
        EXPECT_EQ(a.error, "");
        EXPECT_EQ(a.file, c.file);
        EXPECT_EQ(a.rateIndex.value_or(0), c.rate);
    }
}

TEST(InstrumentWatch, AChangeIsReportedOnceTheFileStaysTheSameForALook) {
    ScratchDir dir;
    const std::string path = dir.Path("a.kvx");
    const auto write = [](const std::string& p, const std::string& text, bool append) {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    };
    write(path, "one", false);
    InstrumentWatch watch(path);
    EXPECT_TRUE(watch.Look());  // nothing taken yet
    watch.Taken(watch.Seen());
    EXPECT_FALSE(watch.Look());
    write(path, "two two", false);
    EXPECT_FALSE(watch.Look());  // just changed: it may still be written
    EXPECT_TRUE(watch.Look());
    watch.Taken(watch.Seen());
    EXPECT_FALSE(watch.Look());
    // Written on between looks: reported only when it rests.
    write(path, " and", true);
    EXPECT_FALSE(watch.Look());
    write(path, " more", true);
    EXPECT_FALSE(watch.Look());
    EXPECT_TRUE(watch.Look());
    watch.Taken(watch.Seen());
    // The same bytes under a new file renamed over it still count as a change.
    write(dir.Path("b"), "two two and more", false);
    ASSERT_EQ(std::rename(dir.Path("b").c_str(), path.c_str()), 0);
    EXPECT_FALSE(watch.Look());
    EXPECT_TRUE(watch.Look());
    watch.Taken(watch.Seen());
    // A file that went away is nothing to load.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(watch.Look());
    EXPECT_FALSE(watch.Look());
}

class PlayMode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeDirectory(dir.Path("home")));
        ASSERT_TRUE(ReadParamImage(std::string(KAVRILON_SOURCE_DIR) + "/examples/pluck.kvx", pluck));
        ASSERT_TRUE(ReadParamImage(std::string(KAVRILON_SOURCE_DIR) + "/examples/organ.kvx", organ));
        ASSERT_TRUE(WriteParamImage(pluck, kvx));
    }

    std::unique_ptr<Background> Start() {
        auto p = std::make_unique<Background>(std::vector<std::string>{"--play", kvx, "--midi-in", "none"},
                                              dir.Path(""),
                                              std::vector<std::pair<std::string, std::string>>{
                                                  {"KAVRILON_HOME", dir.Path("home")},
                                                  {"KAVRILON_ALSA_PCM", "null"}});
        EXPECT_TRUE(p->WaitFor("all 72 keys ready")) << p->Describe();
        return p;
    }

    // Another program's save: the whole file under a temporary name, renamed.
    void Replace(const InstrumentParams& p) {
        ASSERT_TRUE(WriteParamImage(p, dir.Path("new.tmp")));
        ASSERT_EQ(std::rename(dir.Path("new.tmp").c_str(), kvx.c_str()), 0);
    }

    void ReplaceWithBytes(const std::string& bytes) {
        ASSERT_TRUE(WriteFileAtomically(dir.Path("new.tmp"), bytes.data(), bytes.size()));
        ASSERT_EQ(std::rename(dir.Path("new.tmp").c_str(), kvx.c_str()), 0);
    }

    ScratchDir dir;
    std::string kvx = dir.Path("play.kvx");
    InstrumentParams pluck = DefaultParams(), organ = DefaultParams();
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Played through ALSA, the process maps ALSA's library and no window library.
TEST_F(PlayMode, PlaysThroughAlsaWithoutLoadingAWindowLibrary) {
    auto program = Start();
    const std::string maps = ReadText("/proc/" + std::to_string(program->Pid()) + "/maps");
    EXPECT_NE(maps.find("libasound"), std::string::npos) << "the maps were not read";
    for (const char* lib : {"libSDL2", "libX11", "libxcb", "libwayland", "libdecor"})
        EXPECT_EQ(maps.find(lib), std::string::npos) << lib;
    EXPECT_EQ(program->EndWith(SIGINT), 0) << program->Describe();
}

TEST_F(PlayMode, APcmThatDoesNotOpenEndsThePlayModeWithItsReason) {
    Background program({"--play", kvx, "--midi-in", "none"}, dir.Path(""),
                       {{"KAVRILON_HOME", dir.Path("home")}, {"KAVRILON_ALSA_PCM", "kavrilon_no_such_pcm"}});
    EXPECT_EQ(program.EndWith(0), 1) << program.Describe();
    EXPECT_NE(program.Err().find("ALSA PCM \"kavrilon_no_such_pcm\""), std::string::npos) << program.Describe();
    EXPECT_NE(program.Err().find("nothing to play"), std::string::npos) << program.Describe();
    EXPECT_EQ(program.Err().find("ALSA lib"), std::string::npos) << "ALSA's own complaints reach stderr";
}

TEST_F(PlayMode, ARenamedFileIsTakenAndASignalEndsWithStatusZero) {
    auto program = Start();
    Replace(organ);
    EXPECT_TRUE(program->WaitFor("reloaded", 1, 10s)) << program->Describe();
    EXPECT_TRUE(program->WaitFor("all 72 keys ready", 2)) << program->Describe();
    EXPECT_EQ(program->EndWith(SIGTERM), 0) << program->Describe();
    EXPECT_EQ(program->Err().find("cannot load"), std::string::npos) << program->Describe();
}

TEST_F(PlayMode, AFileWrittenInPlaceIsTakenOnlyWhole) {
    auto program = Start();
    std::string image(sizeof organ, '\0');
    std::memcpy(image.data(), &organ, sizeof organ);
    // A writer that does not rename: half the file, a pause, the rest.
    const int fd = ::open(kvx.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, image.data(), image.size() / 2), static_cast<ssize_t>(image.size() / 2));
    std::this_thread::sleep_for(40ms);
    ASSERT_EQ(::write(fd, image.data() + image.size() / 2, image.size() - image.size() / 2),
              static_cast<ssize_t>(image.size() - image.size() / 2));
    ::close(fd);
    EXPECT_TRUE(program->WaitFor("reloaded", 1, 10s)) << program->Describe();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Background::Count(program->Err(), "reloaded"), 1) << program->Describe();
    EXPECT_EQ(program->Err().find("cannot load"), std::string::npos) << program->Describe();
    EXPECT_EQ(program->EndWith(SIGINT), 0) << program->Describe();
}

TEST_F(PlayMode, ABrokenFileIsRefusedWithItsReasonAndTheNextGoodOneIsTaken) {
    auto program = Start();
    ReplaceWithBytes("not an instrument");
    ASSERT_TRUE(program->WaitFor("cannot load parameter file", 1, 10s)) << program->Describe();
    EXPECT_NE(program->Err().find("the sound stays as it was"), std::string::npos) << program->Describe();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(program->Exited());
    EXPECT_EQ(Background::Count(program->Err(), "cannot load"), 1) << "said once for one file";
    Replace(organ);
    EXPECT_TRUE(program->WaitFor("reloaded", 1, 10s)) << program->Describe();
    EXPECT_EQ(program->EndWith(SIGINT), 0) << program->Describe();
}

TEST_F(PlayMode, AFileThatIsNotThereAtTheStartIsWaitedFor) {
    ASSERT_EQ(std::remove(kvx.c_str()), 0);
    Background program({"--play", kvx, "--midi-in", "none"}, dir.Path(""),
                       {{"KAVRILON_HOME", dir.Path("home")}, {"KAVRILON_ALSA_PCM", "null"}});
    ASSERT_TRUE(program.WaitFor("waiting for a file that loads", 1, 10s)) << program.Describe();
    Replace(organ);
    EXPECT_TRUE(program.WaitFor("all 72 keys ready", 1)) << program.Describe();
    EXPECT_EQ(program.EndWith(SIGINT), 0) << program.Describe();
}

}  // namespace
