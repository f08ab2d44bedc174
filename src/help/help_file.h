// The help file: its topic titles, the reading of one topic's text and the
// splitting of a text into the lines of a page.
#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr int kHelpTopicCount = 17;
// The titles of the contents list, fixed in the program.
extern const std::array<const char*, kHelpTopicCount> kHelpTopicTitles;

// The help file's name, and where it is looked up.
inline constexpr const char* kHelpFileName = "kavrilon.hlp";
std::string HelpFilePath();

// The layout of the file: a table of 18 little-endian 16-bit offsets, topic
// k between 36 + offset k and 36 + offset k + 1; at most 4096 bytes a topic,
// and only the first 30001 bytes of the file are read.
inline constexpr int kHelpOffsetCount = kHelpTopicCount + 1;
inline constexpr int kHelpTableBytes = 2 * kHelpOffsetCount;
inline constexpr int kHelpTopicMaxBytes = 4096;
inline constexpr int kHelpFileMaxBytes = 30001;

enum class HelpRead { Ok, NotFound, Unreadable };

struct HelpText {
    HelpRead status = HelpRead::NotFound;
    std::string text;  // the topic's text (empty unless Ok)
};

// Reads topic's text from the help file at path.
HelpText ReadHelpTopic(const std::string& path, int topic);
// The topic's text from the bytes of a help file (its first 30001 bytes).
std::string HelpTopicText(const std::vector<unsigned char>& file, int topic);

// A page: 43 lines of at most 76 characters.
inline constexpr int kHelpPageLines = 43;
inline constexpr int kHelpLineChars = 76;

struct HelpPage {
    std::vector<std::string> lines;  // at most kHelpPageLines
    bool cut = false;                // text was left over after the last line
};

// Splits a text into lines: a carriage return or a line feed ends a line and
// the pair of bytes it starts is skipped; a line longer than 76 characters
// goes on on the next line; what does not fit in 43 lines is dropped.
HelpPage SplitHelpPage(const std::string& text);
