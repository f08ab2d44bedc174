// The main loop's order of steps with stand-in screens that record what they
// were asked, and interactive mode end to end on the scripted display.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "params/instrument_params.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "screens/screen_state.h"
#include "shell/main_loop.h"
#include "shell/screen_dispatch.h"
#include "ui/drawing.h"
#include "ui/mouse.h"

namespace {

// Screens that return scripted results and log every call.
struct FakeScreens {
    std::deque<int> startResults;
    std::deque<int> editorResults;
    std::deque<bool> combineResults;
    std::vector<std::string> log;

    InteractiveScreens Screens() {
        return {
            [this] {
                log.push_back("start");
                const int r = startResults.empty() ? 255 : startResults.front();
                if (!startResults.empty()) startResults.pop_front();
                return r;
            },
            [this] {
                log.push_back("edit " + std::to_string(CurrentVoice));
                const int r = editorResults.empty() ? 0 : editorResults.front();
                if (!editorResults.empty()) editorResults.pop_front();
                return r;
            },
            [this](int marked, int target) {
                log.push_back("combine " + std::to_string(marked) + " into " + std::to_string(target));
                const bool r = !combineResults.empty() && combineResults.front();
                if (!combineResults.empty()) combineResults.pop_front();
                return r;
            },
            [this](int code) { log.push_back("screen " + std::to_string(code)); },
        };
    }
};

using Log = std::vector<std::string>;

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearAllParams();
        MarkedVoice = 7;
    }
    FakeScreens fake;
};

}  // namespace

TEST_F(MainLoopTest, CellCodesOpenTheVoiceOneHigher) {
    fake.startResults = {15, 0, 255};
    RunMainLoop(fake.Screens());
    EXPECT_EQ(fake.log, (Log{"start", "edit 16", "start", "edit 1", "start"}));
    EXPECT_EQ(MarkedVoice, 0);  // cleared once when the loop starts
}

TEST_F(MainLoopTest, StepsFromVoiceToVoiceWithoutTheStartScreen) {
    fake.startResults = {15, 255};
    fake.editorResults = {1, 2, 0};  // right arrow from the last voice wraps to 1
    RunMainLoop(fake.Screens());
    EXPECT_EQ(fake.log, (Log{"start", "edit 16", "edit 1", "edit 2", "start"}));
}

TEST_F(MainLoopTest, CombineCodeCombinesAndOpensTheTargetOnlyWhenAsked) {
    fake.startResults = {32 + 4, 32 + 4, 255};
    fake.combineResults = {true, false};
    fake.editorResults = {9};  // the result of the editor after a combine is not used
    InteractiveScreens screens = fake.Screens();
    auto start = screens.startScreen;
    screens.startScreen = [&] {
        MarkedVoice = 2;  // as the start screen leaves it for the combine screen
        return start();
    };
    RunMainLoop(screens);
    EXPECT_EQ(fake.log, (Log{"start", "combine 2 into 5", "edit 5", "start", "combine 2 into 5", "start"}));
}

TEST_F(MainLoopTest, CodesRangesFollowTheVoiceCount) {
    SetVoiceGrid(true);  // 32 voices
    fake.startResults = {31, 16, 64 + 31, 32, 40, 255};
    fake.combineResults = {false};
    RunMainLoop(fake.Screens());
    // 31 -> voice 32, 16 -> voice 17, 95 -> combine into 32; 33 and 41 open nothing.
    EXPECT_EQ(fake.log, (Log{"start", "edit 32", "start", "edit 17", "start", "combine 0 into 32", "start",
                             "start", "start"}));
}

TEST_F(MainLoopTest, ScreenCodesRunTheirScreensAndOtherCodesNothing) {
    fake.startResults = {1000, 1300, 1370, 999, 17, 20, 1371, 254};  // 254 + 1 is the exit code
    RunMainLoop(fake.Screens());
    EXPECT_EQ(fake.log, (Log{"start", "screen 1000", "start", "screen 1300", "start", "screen 1370", "start",
                             "start", "start", "start", "start"}));
}

TEST(InteractiveMode, EndsAfterTheExitQuestionOrTwoCloseRequests) {
    StartGraphics();
    MouseReset();
    ClearAllParams();
    {
        ScriptedDisplay run(Script().WaitPasses(10).Key('q').WaitPasses(10).Key(kKeyEnter));
        RunInteractiveMode();
        EXPECT_TRUE(run.Finished());
    }
    {
        ScriptedDisplay run(Script().WaitPasses(10).Close().WaitPasses(20).Close());
        RunInteractiveMode();
        EXPECT_TRUE(run.Finished());
    }
    {
        // A screen opened by its key returns to the start screen.
        ScriptedDisplay run(
            Script().WaitPasses(10).Key('r').WaitPasses(20).Key(kKeyEsc).WaitPasses(20).Key('q').WaitPasses(10).Key(
                kKeyEnter));
        RunInteractiveMode();
        EXPECT_TRUE(run.Finished());
    }
}
