// The help file the build writes, the reading of a topic and the splitting
// of a text into the lines of a page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "help/help_file.h"
#include "help_test_support.h"
#include "ui/graphics.h"

namespace {

std::vector<unsigned char> BuiltHelpFile() {
    std::ifstream in(KAVRILON_HELP_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t CharactersIn(const HelpPage& page) {
    std::size_t n = 0;
    for (const auto& line : page.lines) n += line.size();
    return n;
}

}  // namespace

TEST(HelpFile, EveryTopicOfTheBuiltFileFitsItsPageWithNothingLost) {
    const auto file = BuiltHelpFile();
    ASSERT_GE(file.size(), static_cast<std::size_t>(kHelpTableBytes)) << KAVRILON_HELP_FILE;
    EXPECT_LE(file.size(), static_cast<std::size_t>(kHelpFileMaxBytes));
    for (int k = 0; k < kHelpTopicCount; ++k) {
        const std::string text = HelpTopicText(file, k);
        EXPECT_FALSE(text.empty()) << kHelpTopicTitles[k];
        EXPECT_LE(text.size(), static_cast<std::size_t>(kHelpTopicMaxBytes)) << kHelpTopicTitles[k];
        const HelpPage page = SplitHelpPage(text);
        EXPECT_FALSE(page.cut) << kHelpTopicTitles[k] << " is cut after " << kHelpPageLines << " lines";
        // Every character that is not a line end reaches the page: no line
        // end skips a character with its pair, and no line is wrapped.
        std::size_t printable = 0;
        for (const char c : text) printable += c != '\r' && c != '\n';
        EXPECT_EQ(CharactersIn(page), printable) << kHelpTopicTitles[k];
        // ... and every line stays inside the page's pane (x 202 to 636).
        SetTextStyle(SmallFont, HorizDir, 4);
        for (const auto& line : page.lines) EXPECT_LE(TextWidth(line), 636 - 202) << kHelpTopicTitles[k] << ": " << line;
    }
    // The texts are the program's own: the undo keys are listed.
    EXPECT_NE(HelpTopicText(file, 0).find("Ctrl+Z"), std::string::npos);
    EXPECT_NE(HelpTopicText(file, 0).find("Ctrl+Y"), std::string::npos);
}

TEST(HelpFile, LinesSplitAtLineEndPairsAndAfterTheSeventySixthCharacter) {
    const std::string eighty(80, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {eighty, {std::string(76, 'x'), "xxxx"}},
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\r\n\r\ncd", {"ab", "", "cd"}},
        {"ab\ncd", {"ab", "d"}},  // a lone line feed still skips the pair
        {std::string(76, 'y') + "\r\nz", {std::string(76, 'y'), "z"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        const HelpPage page = SplitHelpPage(c.text);
        EXPECT_EQ(page.lines, c.lines) << c.text;
        EXPECT_FALSE(page.cut);
    }
}

TEST(HelpFile, AnythingAfterTheFortyThirdLineIsDropped) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
    const HelpPage page = SplitHelpPage(text);
    ASSERT_EQ(page.lines.size(), static_cast<std::size_t>(kHelpPageLines));
    EXPECT_EQ(page.lines.back(), "line 42");
    EXPECT_TRUE(page.cut);

    std::string exact;
    for (int i = 0; i < kHelpPageLines; ++i) exact += "line\r\n";
    EXPECT_FALSE(SplitHelpPage(exact).cut);
}

TEST(HelpFile, TopicsAreReadThroughTheOffsetTable) {
    ScratchDir dir;
    const std::string path = dir.Path(kHelpFileName);
    WriteHelpFile(path, {"zero", "one", "", "three"});
    EXPECT_EQ(ReadHelpTopic(path, 0).text, "zero");
    EXPECT_EQ(ReadHelpTopic(path, 1).text, "one");
    EXPECT_EQ(ReadHelpTopic(path, 2).text, "");
    EXPECT_EQ(ReadHelpTopic(path, 3).text, "three");
    EXPECT_EQ(ReadHelpTopic(path, 16).status, HelpRead::Ok);

    EXPECT_EQ(ReadHelpTopic(dir.Path("missing.hlp"), 0).status, HelpRead::NotFound);
    EXPECT_EQ(ReadHelpTopic(dir.Path(), 0).status, HelpRead::NotFound);  // a directory

    // A table pointing past the end or backwards gives no text, never bytes
    // from outside the file.
    std::vector<unsigned char> damaged(kHelpTableBytes + 4, 'a');
    damaged[0] = 0;
    damaged[1] = 0;
    damaged[2] = 0xFF;
    damaged[3] = 0xFF;
    EXPECT_EQ(HelpTopicText(damaged, 0).size(), 4u);
    EXPECT_EQ(HelpTopicText(damaged, 1), "");
}
