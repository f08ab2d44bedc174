#include "help/help_viewer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "help/help_file.h"
#include "help/help_illustrations.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kFrameColour = 9;
constexpr int kTitleColour = 11;
constexpr int kCurrentColour = 14;
constexpr int kTextColour = 15;
constexpr int kTitleX = 10;
constexpr int kTitleY0 = 40;
constexpr int kTitleRow = 16;
constexpr int kIdleWaitMs = 50;

int TitleY(int topic) { return kTitleY0 + kTitleRow * topic; }

void DrawTitle(int topic, bool current) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    const char* title = kHelpTopicTitles[static_cast<std::size_t>(topic)];
    if (current) {
        TextInColour(kTitleX, TitleY(topic), title, kCurrentColour);
        TextInColour(kTitleX, TitleY(topic) + 1, title, kCurrentColour);
        return;
    }
    // The bold copy one pixel lower goes with the highlight.
    FillBox(kTitleX, TitleY(topic), kTitleX + TextWidth(title), TitleY(topic) + 8, 0);
    TextInColour(kTitleX, TitleY(topic), title, kTitleColour);
}

void DrawContents(int current) {
    ClearScreen();
    DrawScreenFrame(kFrameColour);
    DrawFrame(2, 2, GetMaxX() - 2, GetMaxY() - 2, kFrameColour);
    FillBox(188, 2, 190, GetMaxY() - 2, kFrameColour);
    FillBox(2, 28, 188, 30, kFrameColour);
    SetTextStyle(DefaultFont, HorizDir, 2);
    TextInColour(31, 8, "Contents", 9);
    TextInColour(33, 10, "Contents", 11);
    for (int k = 0; k < kHelpTopicCount; ++k) DrawTitle(k, k == current);
}

// The message under the contents, as the DOS viewer had it, with the file's
// real name.
void DrawReadFailure(HelpRead status) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(15, 350, status == HelpRead::NotFound ? " Unable to find the " : " Unable to open the ", kTextColour);
    TextInColour(10, 360, std::string("help file ") + kHelpFileName, kTextColour);
}

// In place of the page: where the help file was looked for, the path going on
// over the next lines when it is longer than one.
std::string ReadFailurePage(HelpRead status, const std::string& path) {
    return std::string(status == HelpRead::NotFound ? "No help file was found at" : "The help file could not be read:") +
           "\r\n" + path;
}

// A path too long for one line of the page is also written on stderr, whole,
// once each time the viewer opens.
void ReportOnStderr(const std::string& path, bool& reported) {
    if (reported || path.size() <= static_cast<std::size_t>(kHelpLineChars)) return;
    std::fprintf(stderr, "kavrilon: the help file is missing or unreadable: %s\n", path.c_str());
    reported = true;
}

void ShowPage(int topic, int value, bool& reported) {
    const std::string path = HelpFilePath();
    const HelpText text = ReadHelpTopic(path, topic);
    std::string shown = text.text;
    if (text.status != HelpRead::Ok) {
        DrawReadFailure(text.status);
        ReportOnStderr(path, reported);
        shown = ReadFailurePage(text.status, path);
    }
    const HelpPage page = SplitHelpPage(shown);

    FillBox(200, 8, 636, 474, 0);
    SetTextStyle(DefaultFont, HorizDir, 2);
    TextInColour(202, 12, kHelpTopicTitles[static_cast<std::size_t>(topic)], kTitleColour);
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        SmallText(202, 40 + 10 * static_cast<int>(i), page.lines[i], kTextColour);
    }
    DrawHelpIllustration(topic, value);
}

// The topic whose title row the pointer is on, or -1.
int TopicAt(const PointerState& p) {
    if (p.x < 9 || p.x > 190) return -1;
    const int row = (p.y - kTitleY0) / kTitleRow;  // rounds toward 0, as the row test always did
    return row >= 0 && row < kHelpTopicCount ? row : -1;
}

void SwitchTopic(int& current, int topic, int value, bool& reported) {
    MouseHiddenScope hidden;
    DrawTitle(current, false);
    current = topic;
    DrawTitle(current, true);
    ShowPage(current, value, reported);
}

}  // namespace

void ShowHelp(int topic, int value) {
    int current = std::clamp(topic, 0, kHelpTopicCount - 1);
    bool reported = false;  // a missing file's long path went to stderr
    {
        MouseHiddenScope hidden;
        DrawContents(current);
        ShowPage(current, value, reported);
    }
    FlushKeyboard();
    ShowMouse();

    PointerState last = ReadPointer();
    for (;;) {
        if (KeyPressed()) {
            if (ReadKey() == 0) ReadKey();  // an extended key leaves too
            break;
        }
        const PointerState p = ReadPointer();
        const int topicAt = AnyButton(p) ? TopicAt(p) : -1;
        if (topicAt >= 0 && topicAt != current) SwitchTopic(current, topicAt, value, reported);
        if (p.x == last.x && p.y == last.y && p.buttons == last.buttons) WaitForInput(kIdleWaitMs);
        last = p;
    }
}
