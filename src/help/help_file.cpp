/*
 * Reads a help topic and lays it out as a page. ReadHelpTopic loads the start of the file,
 * HelpTopicText cuts one topic out by the offset table, and SplitHelpPage breaks such a text into
 * lines.
 */
#include "help/help_file.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"

const std::array<const char*, kHelpTopicCount> kHelpTopicTitles = {
    "What is this program ?", "Introduction",           "The Start screen (1)", "The Start screen (2)",
    "The Voice Edit scr.(1)", "The Voice Edit scr.(2)", "Combining voices",     "Setup screen",
    "Resonance Screen",       "Smooth/LPF Screen",      "Flanger Screen",       "Band Width Screen",
    "Make Instr. Screen",     "Transform Screen Setup", "Filter Screen Setup",  "Discrete Fourier Tr.",
    "About the author",
};

std::string HelpFilePath() { return DataDir() + kHelpFileName; }

namespace {

// The caller must have checked that the whole table is present, as nothing is checked here.
std::size_t Offset(const std::vector<unsigned char>& file, int k) {
    const std::size_t at = static_cast<std::size_t>(2 * k);
    return static_cast<std::size_t>(file[at] | (file[at + 1] << 8));
}

}  // namespace

std::string HelpTopicText(const std::vector<unsigned char>& file, int topic) {
    // The size check also covers the entry after the last topic: topic 16 reads entry 17, bytes 34
    // and 35 of 36.
    if (topic < 0 || topic >= kHelpTopicCount || file.size() < static_cast<std::size_t>(kHelpTableBytes)) return {};
    const std::size_t from = kHelpTableBytes + Offset(file, topic);
    std::size_t to = kHelpTableBytes + Offset(file, topic + 1);
    // A damaged table must not reach outside the bytes read or past a topic's size.
    to = std::min({to, file.size(), from + kHelpTopicMaxBytes});
    // Catches an empty topic, offsets that run backwards and a start beyond the end of the file.
    if (from >= to) return {};
    return std::string(file.begin() + static_cast<long>(from), file.begin() + static_cast<long>(to));
}

HelpText ReadHelpTopic(const std::string& path, int topic) {
    ReadOnlyFile file;
    if (!file.Open(path)) return {HelpRead::NotFound, {}};
    std::vector<unsigned char> bytes(kHelpFileMaxBytes);
    const long n = file.ReadAt(0, bytes.data(), bytes.size());
    if (n < 0) return {HelpRead::Unreadable, {}};
    // A file shorter than the buffer is normal; trimming lets HelpTopicText check against the
    // bytes really read.
    bytes.resize(static_cast<std::size_t>(n));
    return {HelpRead::Ok, HelpTopicText(bytes, topic)};
}

HelpPage SplitHelpPage(const std::string& text) {
    HelpPage page;
    // There is a current line from the start, so an empty text gives one empty line.
    page.lines.emplace_back();
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool lineEnd = c == '\r' || c == '\n';
        // A line end right after the 76th character does not count as overflow, so no blank line
        // appears.
        const bool full = !lineEnd && page.lines.back().size() == kHelpLineChars;
        if (lineEnd || full) {
            if (static_cast<int>(page.lines.size()) == kHelpPageLines) {
                // Only line ends that bring nothing after them cost nothing.
                page.cut = text.find_first_not_of("\r\n", i) != std::string::npos;
                break;
            }
            page.lines.emplace_back();
            if (lineEnd) {
                // This may step past the end of the text, which the loop condition allows for.
                i += 2;
                continue;
            }
        }
        // After a wrap the character that did not fit is put on the new line, so none is lost.
        page.lines.back().push_back(c);
        ++i;
    }
    return page;
}
