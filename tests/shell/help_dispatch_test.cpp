// The start screen's help: F1 and the "H E L P" button open the viewer on
// "The Start screen (1)", and the start screen comes back afterwards.
#include <gtest/gtest.h>

#include "params/instrument_params.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "shell/main_loop.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// Row 2 of the contents list is drawn in the highlight colour.
bool StartTopicHighlighted() {
    for (int y = 72; y <= 80; ++y)
        for (int x = 10; x < 186; ++x)
            if (GetPixel(x, y) == 14) return true;
    return false;
}

}  // namespace

TEST(StartScreenHelp, F1AndTheHelpButtonOpenTheStartScreensTopic) {
    StartGraphics();
    MouseReset();
    ClearAllParams();
    int seen = 0;
    Script s;
    s.WaitPasses(20).Call([] { EXPECT_FALSE(StartTopicHighlighted()); }).ExtendedKey(kScanF1).WaitPasses(40).Call([&] { seen += StartTopicHighlighted(); }).Key(' ');
    s.WaitPasses(40).MoveTo(580, 450).WaitPasses(40).Press().WaitPasses(40).Release().WaitPasses(40);
    s.Call([&] { seen += StartTopicHighlighted(); }).Key(' ');
    s.WaitPasses(40).Key('q').WaitPasses(10).Key(kKeyEnter);
    ScriptedDisplay run(s);
    RunInteractiveMode();
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(seen, 2);
}
