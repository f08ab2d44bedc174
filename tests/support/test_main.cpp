// Test entry: every test runs with KAVRILON_HOME in a fresh private directory,
// and in a working directory inside it, so that no test touches the user's
// configuration, temporary files or the directory it was started from; and
// every test starts from the program-wide state of a fresh start
// (support/program_state.h). A failing test that drew on the screen leaves a
// PNG of it in the test output directory, unless the test saved the picture
// of its failure itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/display.h"
#include "platform/framebuffer.h"
#include "support/program_state.h"
#include "support/screen_shots.h"

namespace {

class ScreenOnFailure : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        ResetProgramState();
        changes_ = Screen().ChangeCount();
        FailurePictureSaved() = false;
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!info.result()->Failed() || Screen().ChangeCount() == changes_ || FailurePictureSaved()) return;
        const std::filesystem::path dir = KAVRILON_TEST_OUTPUT_DIR;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string name = std::string(info.test_suite_name()) + "." + info.name() + ".png";
        const std::string path = (dir / ("failed-" + name)).string();
        if (SavePng(path)) std::printf("Screen of the failed test: %s\n", path.c_str());
    }

private:
    std::uint64_t changes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenOnFailure);
    char dir[] = "/tmp/kavrilon-test-XXXXXX";
    const bool made = mkdtemp(dir) != nullptr;
    if (made) {
        setenv("KAVRILON_HOME", dir, 1);
        TestProcess& p = TheTestProcess();
        p.home = dir;
        p.workingDir = std::filesystem::path(dir) / "cwd";
        std::error_code ec;
        std::filesystem::create_directory(p.workingDir, ec);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (made) std::filesystem::remove_all(dir, ec);
    return rc;
}
