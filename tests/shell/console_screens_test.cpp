/*
 * Writes the usage and closing screens into string streams and compares the text. The flag given
 * to ConsoleWriter decides whether colours turn into escape sequences or are left out, so the
 * tests cover the two forms separately.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "shell/console_screens.h"

namespace {

TEST(ConsoleScreens, UsageScreenInPlainText) {
    std::ostringstream out;
    ConsoleWriter w(out, false);
    WriteUsageScreen(w);
    const std::string s = out.str();
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the screen opens with the title.
    EXPECT_EQ(s.rfind("                            Orvella 2.1\n\n", 0), 0u);
    EXPECT_NE(s.find("KAVRILON.EXE  [file1.kvx [file2 [note [-smprate]]]]\n\n"), std::string::npos);
    EXPECT_NE(s.find("instrument parameters note      - note what program"), std::string::npos);
    EXPECT_NE(s.find(" the new .WAV files. Parametes between [] are optional.\n\n"), std::string::npos);
    EXPECT_EQ(s.find('\033'), std::string::npos);
}

TEST(ConsoleScreens, ColoursBecomeTerminalSequences) {
    std::ostringstream out;
    ConsoleWriter w(out, true);
    WriteClosingScreen(w, true);
    const std::string s = out.str();
    EXPECT_NE(s.find("\033[0;1;37m\n                            Orvella 2.1"), std::string::npos);
    EXPECT_NE(s.find("\033[0;1;33m"), std::string::npos);  // the dedication in yellow
    // The last thing written resets the colours, so the terminal is not left in yellow or white.
    EXPECT_EQ(s.substr(s.size() - 4), "\033[0m");
}

TEST(ConsoleScreens, DedicationOnlyWithAtMostOneArgument) {
    std::ostringstream with, without;
    ConsoleWriter a(with, false), b(without, false);
    WriteClosingScreen(a, true);
    WriteClosingScreen(b, false);
    EXPECT_NE(with.str().find("***"), std::string::npos);
    EXPECT_EQ(without.str().find("***"), std::string::npos);
    // Without the dedication the screen still ends in an empty line.
    EXPECT_EQ(without.str().substr(without.str().size() - 2), "\n\n");
}

}  // namespace
