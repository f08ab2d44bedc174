// The main loop's order of steps with stand-in screens that record what they
// were asked, and interactive mode end to end on the scripted display.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "screens/global/voice_thumbnail.h"
#include "screens/screen_state.h"
#include "shell/main_loop.h"
#include "shell/screen_dispatch.h"
#include "ui/drawing.h"
#include "support/scratch_dir.h"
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

// The program must end without asking (SIGTERM, SIGHUP, the display went
// away): from the start screen or from inside the voice editor every screen
// unwinds and no "Exit Progam ?" waits for an answer (the script would run
// out); a changed set is kept as a recovery copy, an unchanged one is not.
TEST(InteractiveMode, EndingWithoutAskingUnwindsEveryScreenAndKeepsAChangedSet) {
    ScratchDir home;
    ::setenv("KAVRILON_HOME", home.Path().c_str(), 1);
    StartGraphics();
    MouseReset();
    struct Case {
        const char* what;
        bool openEditor;
        bool change;
    };
    for (const Case c : {Case{"start screen, unchanged", false, false}, Case{"voice editor, changed", true, true}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(home.Path("kavrilon-recovered.kvx"));
        ClearAllParams();
        RememberParamsAsSaved();
        if (c.change) gParams.Harmonics[3][0] = 200;
        Script s;
        s.WaitPasses(10);
        if (c.openEditor) {
            const VoiceGrid g = GridForVoiceCount(VoiceLimit(gParams));
            s.MoveTo(g.X0(0) + 64, g.Y0(0) + g.cellHeight / 2).WaitPasses(40).Press().WaitPasses(40).Release()
                .WaitPasses(40)
                .Call([] { EXPECT_EQ(CurrentVoice, 1); });  // in the voice editor
        }
        s.Call([] { DisplayLost(); });
        ScriptedDisplay run(std::move(s));
        RunInteractiveMode();
        EXPECT_TRUE(run.Finished());
        EXPECT_TRUE(TerminationRequested());
        InstrumentParams kept;
        EXPECT_EQ(ReadParamImage(RecoveredInstrumentPath(), kept), c.change);
        if (c.change) {
            EXPECT_EQ(kept.Harmonics[3][0], 200);
        }
    }
    ClearTerminationRequest();
    ::unsetenv("KAVRILON_HOME");
}
