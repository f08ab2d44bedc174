// The key queue and close requests.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/scripted_display.h"

TEST(Keyboard, KeysComeOutInOrderWithExtendedKeysAsTwoCodes) {
    ScriptedDisplay run{Script()};
    PushKey('s');
    PushExtendedKey(kScanF1);
    PushKey(kKeyEsc);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 's');
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), kScanF1);
    EXPECT_EQ(ReadKey(), kKeyEsc);
    EXPECT_FALSE(KeyPressed());
}

TEST(Keyboard, FlushEmptiesTheBuffer) {
    ScriptedDisplay run{Script()};
    for (int i = 0; i < 10; ++i) PushKey('a' + i);
    FlushKeyboard();
    EXPECT_FALSE(KeyWaiting());
    EXPECT_FALSE(KeyPressed());
}

TEST(Keyboard, AFullBufferDropsKeysButNeverHalfAnExtendedKey) {
    ScriptedDisplay run{Script()};
    for (int i = 0; i < 1000; ++i) PushExtendedKey(kScanUp);
    int codes = 0;
    while (KeyWaiting()) {
        EXPECT_EQ(ReadKey(), 0);
        ASSERT_TRUE(KeyWaiting());
        EXPECT_EQ(ReadKey(), kScanUp);
        codes += 2;
    }
    EXPECT_GT(codes, 16);
}

TEST(CloseRequest, QueuesEscAndStaysUntilConsumed) {
    ScriptedDisplay run{Script()};
    EXPECT_FALSE(CloseRequested());
    RequestClose();
    EXPECT_TRUE(CloseRequested());
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), kKeyEsc);
    EXPECT_TRUE(CloseRequested());
    EXPECT_TRUE(ConsumeCloseRequest());
    EXPECT_FALSE(CloseRequested());
    EXPECT_FALSE(ConsumeCloseRequest());
}

// SIGTERM and SIGHUP end the program without asking: the request cannot be
// consumed, and every pass that finds the keyboard empty gets another Esc.
TEST(CloseRequest, SigtermAndSighupBecomeATerminationRequest) {
    for (int sig : {SIGTERM, SIGHUP}) {
        ScriptedDisplay run{Script()};
        InstallCloseSignalHandler();
        ASSERT_EQ(raise(sig), 0);
        EXPECT_TRUE(KeyPressed());  // the pass takes the signal
        EXPECT_TRUE(TerminationRequested());
        EXPECT_TRUE(ConsumeCloseRequest());
        EXPECT_TRUE(ConsumeCloseRequest());
        EXPECT_EQ(ReadKey(), kKeyEsc);
        EXPECT_EQ(ReadKey(), kKeyEsc);  // and again, for the next screen out
    }
    ClearTerminationRequest();
}

// A lost display ends the program, unless a command-line render goes on
// without its window.
TEST(CloseRequest, ALostDisplayEndsTheProgramUnlessARenderGoesOn) {
    ScriptedDisplay run{Script()};
    SetDisplayLossEndsProgram(false);
    DisplayLost();
    EXPECT_FALSE(CloseRequested());
    SetDisplayLossEndsProgram(true);
    DisplayLost();
    EXPECT_TRUE(TerminationRequested());
    ClearTerminationRequest();
    EXPECT_FALSE(CloseRequested());
}
