// The help viewer on the scripted display: the contents list, the page,
// switching topics with the mouse, leaving with any key, F1 on the screens,
// the messages for a help file that is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "help/help_file.h"
#include "help/help_viewer.h"
#include "help_test_support.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "screens/global/flanger_screen.h"
#include "screens/global_effect_support.h"
#include "screens/global/make_instrument_screen.h"
#include "screens/global/resonance_screen.h"
#include "screens/global/smoothing_screen.h"
#include "screens/screen_test_support.h"
#include "screens/global/band_width_screen.h"
#include "screens/setup/randomize_screen.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/voices_params_screen.h"
#include "screens/voice/voice_editor.h"
#include "ui/screen_probe.h"
#include "ui/screen_runner.h"

namespace {

// The title of the topic on show is expected in this colour, the other titles in 11.
constexpr int kCurrentColour = 14;

// The pixels of a title's row in the contents list.
bool TitleInColour(int topic, int colour) {
    // Titles stand 16 pixels apart and the scan takes nine rows of each: topic 5 covers y 120 to
    // 128. The columns stop at 185, short of the divider at x 188.
    const int y = 40 + 16 * topic;
    bool any = false;
    for (int yy = y; yy <= y + 8; ++yy)
        for (int x = 10; x < 186; ++x) {
            const int c = GetPixel(x, yy);
            // Background pixels (0) are passed over; one pixel of any third colour fails the whole
            // row, so a half repainted title is not accepted.
            if (c != 0 && c != colour) return false;
            any = any || c == colour;
        }
    // A row with no ink gives false, so a title that was never drawn does not count as being in
    // the colour.
    return any;
}

// Both corners are inclusive. Unlike TitleInColour this tolerates other colours beside the one
// asked for, which the shadowed heading needs because its two colours share one area.
bool HasColour(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (GetPixel(x, y) == colour) return true;
    return false;
}

// The row of page line i.
Ink PageLine(int i) { return InkIn(202, 40 + 10 * i, 636, 40 + 10 * i + 8); }

// Gives ShowHelp the one-argument form that SetHelpViewer is handed, with the second argument
// fixed at 0 as in the direct calls below.
void ViewerForF1(int topic) { ShowHelp(topic, 0); }

// Registers the viewer for the length of each test, so that F1 pressed inside a screen under test
// opens it. Tests of the viewer alone go through View, which calls ShowHelp directly and needs no
// registration.
class HelpViewerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetHelpViewer(ViewerForF1);
    }
    void TearDown() override { SetHelpViewer(nullptr); }

    // Runs the viewer on the topic with the script followed by a key.
    static void View(int topic, Script s) {
        // The closing key comes after everything the caller scripted, so the caller's checks run
        // while the viewer is still open. The script is taken by value, and the caller's own copy
        // does not get the key.
        s.WaitPasses(kHoldPasses).Key('x');
        ScriptedDisplay run(s);
        ShowHelp(topic, 0);
        // A viewer that returned before the script was played out would have skipped checks
        // without failing them; this catches it.
        EXPECT_TRUE(run.Finished());
    }
};

}  // namespace

TEST_F(HelpViewerTest, ShowsTheContentsWithTheCurrentTitleHighlightedAndItsPage) {
    ScratchDir dir;
    // The empty strings only fill topics 0 to 4, so that the text lands in topic 5.
    WriteHelpFile(dir.Path(kHelpFileName), {"", "", "", "", "", "First line of five\r\nsecond\r\n"});
    DataDirScope data(dir.Path());
    View(5, Script().WaitPasses(10).Call([] {
        EXPECT_TRUE(TitleInColour(5, kCurrentColour));
        // The first title, both neighbours of the current one and the last title stand for the
        // rest.
        for (const int other : {0, 4, 6, 16}) EXPECT_TRUE(TitleInColour(other, 11)) << other;
        // The shadowed heading: colour 9 behind colour 11.
        EXPECT_TRUE(HasColour(31, 8, 33 + 8 * 16, 10 + 16, 9));
        EXPECT_TRUE(HasColour(31, 8, 33 + 8 * 16, 10 + 16, 11));
        EXPECT_EQ(GetPixel(188, 240), 9);
        EXPECT_EQ(GetPixel(190, 240), 9);
        EXPECT_EQ(GetPixel(100, 29), 9);
        EXPECT_FALSE(InkIn(202, 12, 636, 27).Empty());  // the title at size 2
        EXPECT_TRUE(AllInkIs(202, 12, 636, 27, 11));
        EXPECT_FALSE(PageLine(0).Empty());
        EXPECT_FALSE(PageLine(1).Empty());
        // The line end after "second" must not put any ink on a third row.
        EXPECT_TRUE(PageLine(2).Empty());
        EXPECT_TRUE(InkIn(4, 340, 187, 370).Empty());  // no message
    }));
}

TEST_F(HelpViewerTest, ALineOfEightyCharactersGoesOnOnTheNextLine) {
    ScratchDir dir;
    WriteHelpFile(dir.Path(kHelpFileName), {std::string(80, 'o')});
    DataDirScope data(dir.Path());
    View(0, Script().WaitPasses(10).Call([] {
        const Ink first = PageLine(0), second = PageLine(1);
        ASSERT_FALSE(second.Empty());
        // TextWidth measures in the current text style, so the page's font is set before the
        // expected widths are taken. The ink need not fill the measured width exactly, hence the
        // tolerance of two pixels.
        SetTextStyle(SmallFont, HorizDir, 4);
        EXPECT_NEAR(first.Width(), TextWidth(std::string(76, 'o')), 2);
        EXPECT_NEAR(second.Width(), TextWidth(std::string(4, 'o')), 2);
        EXPECT_TRUE(PageLine(2).Empty());
    }));
}

TEST_F(HelpViewerTest, ATopicOfMoreThanFortyThreeLinesShowsFortyThree) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    WriteHelpFile(dir.Path(kHelpFileName), {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", text});
    DataDirScope data(dir.Path());
    View(15, Script().WaitPasses(10).Call([] {
        EXPECT_FALSE(PageLine(42).Empty());
        EXPECT_TRUE(InkIn(200, 469, 636, 474).Empty());
    }));
}

TEST_F(HelpViewerTest, AMissingHelpFileShowsItsMessageAndTheContentsStillWork) {
    ScratchDir dir;
    DataDirScope data(dir.Path());
    View(3, Script()
                .WaitPasses(10)
                .Call([] {
                    // The message takes two rows below the contents list, at y 350 and 360, and
                    // all its ink is colour 15.
                    EXPECT_FALSE(InkIn(15, 350, 187, 358).Empty());
                    EXPECT_FALSE(InkIn(10, 360, 187, 368).Empty());
                    EXPECT_TRUE(AllInkIs(10, 350, 187, 368, 15));
                    EXPECT_FALSE(PageLine(0).Empty());  // where the file was looked for
                })
                .MoveTo(40, 40 + 16 * 8 + 4)
                .WaitPasses(kHoldPasses)
                .Press()
                .WaitPasses(kHoldPasses)
                .Release()
                .WaitPasses(kHoldPasses)
                .Call([] {
                    // The click at y 172 falls in the row of topic 8 (168 to 176), so the
                    // highlight has to move there from topic 3 even though there is no text to
                    // load.
                    EXPECT_TRUE(TitleInColour(8, kCurrentColour));
                    EXPECT_TRUE(TitleInColour(3, 11));
                    EXPECT_FALSE(InkIn(202, 12, 636, 27).Empty());
                }));
}

// The message names the path searched: on the page, going on over the next
// lines when it is long, and then on stderr as well, once for the opening.
TEST_F(HelpViewerTest, AMissingHelpFileNamesThePathSearched) {
    ScratchDir dir;
    const std::string shortPath = (std::filesystem::path(dir.Path()) / kHelpFileName).string();
    // This directory is never created. Its 90 characters alone make the path longer than one page
    // line, whatever the scratch directory is called.
    const std::string longDir = (std::filesystem::path(dir.Path()) / std::string(90, 'd')).string();
    const std::string longPath = longDir + "/" + kHelpFileName;
    const struct {
        std::string dataDir, path;
        bool onStderr;
    } cases[] = {{dir.Path(), shortPath, false}, {longDir, longPath, true}};
    for (const auto& c : cases) {
        // The short case only tests a one-line path if the scratch path really fits on a line.
        ASSERT_LE(shortPath.size(), static_cast<std::size_t>(kHelpLineChars));
        DataDirScope data(c.dataDir);
        // Capturing spans the whole viewer run, topic switch included, so the exact comparison
        // below also fails on a second report.
        testing::internal::CaptureStderr();
        View(3, Script()
                    .WaitPasses(10)
                    .Call([&] {
                        EXPECT_TRUE(RegionShowsText(202, 40, 636, 48, 202, 40, "No help file was found at", 15));
                        // A path that fits is left whole by substr. A longer one is cut at the
                        // page width: with a short path of 40 characters the long one has 131, so
                        // 76 go on the row at y 50 and 55 on the row at y 60.
                        const std::string first = c.path.substr(0, kHelpLineChars);
                        EXPECT_TRUE(RegionShowsText(202, 50, 636, 58, 202, 50, first, 15)) << c.path;
                        if (c.path.size() > first.size()) {
                            EXPECT_TRUE(RegionShowsText(202, 60, 636, 68, 202, 60, c.path.substr(first.size()), 15));
                        }
                    })
                    .MoveTo(40, 40 + 16 * 8 + 4)  // another topic: the same page, no second report
                    .WaitPasses(kHoldPasses)
                    .Press()
                    .WaitPasses(kHoldPasses)
                    .Release()
                    .WaitPasses(kHoldPasses));
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.onStderr) {
            EXPECT_EQ(err, "kavrilon: the help file is missing or unreadable: " + c.path + "\n");
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(HelpViewerTest, PressingTheCurrentTitleKeepsThePageAndAnotherTitleLoadsItsOwn) {
    ScratchDir dir;
    WriteHelpFile(dir.Path(kHelpFileName), {"topic zero", "topic one"});
    DataDirScope data(dir.Path());
    Script s;
    s.WaitPasses(10).Call([] { PutPixel(600, 300, 13); });  // a mark a reload would clear
    // y 44 is inside the row of topic 0, which is already current. The mark at (600, 300) lies far
    // below the single line of text, so only a redrawn page would remove it.
    HoldClick(s, 40, 40 + 4);
    s.Call([] {
        EXPECT_EQ(GetPixel(600, 300), 13);
        EXPECT_TRUE(TitleInColour(0, kCurrentColour));
    });
    HoldClick(s, 40, 40 + 16 + 4);
    s.Call([] {
        EXPECT_EQ(GetPixel(600, 300), 0);
        EXPECT_TRUE(TitleInColour(1, kCurrentColour));
        EXPECT_TRUE(TitleInColour(0, 11));
        EXPECT_FALSE(PageLine(0).Empty());
    });
    // Presses right of the divider or below the last title choose nothing.
    HoldClick(s, 300, 40 + 16 * 5);
    HoldClick(s, 40, 40 + 16 * 17 + 2);
    s.Call([] { EXPECT_TRUE(TitleInColour(1, kCurrentColour)); });
    View(0, s);
}

TEST_F(HelpViewerTest, AnyKeyLeavesAnExtendedOneWhole) {
    ScratchDir dir;
    DataDirScope data(dir.Path());
    // View would add a plain key of its own, so the script is run directly and F1 stays the only
    // key pressed.
    ScriptedDisplay run(Script().WaitPasses(20).ExtendedKey(kScanF1));
    ShowHelp(0, 0);
    EXPECT_TRUE(run.Finished());
    EXPECT_FALSE(KeyWaiting());  // the scan code went with the key
}

TEST_F(HelpViewerTest, F1OnTheVoiceEditorsOpensTheirTopics) {
    ScratchDir dir;
    DataDirScope data(dir.Path());
    for (const auto* config : {&kCarrierEditor, &kModulatorEditor}) {
        const int topic = config->helpTopic;
        // Set from inside the script, because the highlight can only be seen while the viewer is
        // open. It starts false, so a viewer that never opens fails as well.
        bool seen = false;
        Script s;
        // F1 opens the help, the space closes only the help, and Esc then leaves the editor
        // underneath.
        s.WaitPasses(kHoldPasses)
            .ExtendedKey(kScanF1)
            .WaitPasses(kHoldPasses)
            .Call([&] { seen = TitleInColour(topic, kCurrentColour); })
            .Key(' ')
            .WaitPasses(kHoldPasses)
            .Key(kKeyEsc);
        ScriptedDisplay run(s);
        CurrentVoice = 1;
        RunVoiceEditor(*config);
        EXPECT_TRUE(run.Finished());
        EXPECT_TRUE(seen) << config->title;
    }
    // The loop takes the topic from the editor's own configuration and would accept any number
    // there, so the two values are pinned here.
    EXPECT_EQ(kCarrierEditor.helpTopic, 4);     // "The Voice Edit scr.(1)"
    EXPECT_EQ(kModulatorEditor.helpTopic, 13);  // "Transform Screen Setup", where the modulator is explained
}

TEST_F(HelpViewerTest, PagesWithPicturesLookAsStored) {
    // The pictures are compared over the texts of the built help file, so the data directory is
    // the one that file lies in.
    DataDirScope data(std::filesystem::path(KAVRILON_HELP_FILE).parent_path().string());
    for (const int topic : {1, 2, 4, 7}) {
        View(topic, Script().WaitPasses(10).Call([topic] { CheckShot("help_topic_" + std::to_string(topic)); }));
    }
}

TEST_F(HelpViewerTest, TheIntroductionsRowOfSingleHarmonicsEndsAtColumn552) {
    ScratchDir dir;
    DataDirScope data(dir.Path());
    View(1, Script().WaitPasses(10).Call([] {
        // With no help file the page holds only the short message near its top, so ink between y
        // 245 and 305 comes from the viewer's own picture for topic 1 and not from a text.
        const Ink row = InkIn(200, 245, 636, 305);
        EXPECT_EQ(row.left, 204);
        EXPECT_EQ(row.right, 552);
    }));
}

TEST_F(HelpViewerTest, F1OnEveryScreenOpensItsTopic) {
    ScratchDir dir;
    DataDirScope data(dir.Path());
    struct Case {
        const char* name;
        void (*run)();
        int topic;
    } cases[] = {
        {"setup", SetupScreen, 7},
        {"resonance", ResonanceScreen, 8},
        {"smoothing", SmoothingScreen, 9},
        {"flanger", FlangerScreen, 10},
        {"band width", BandWidthScreen, 11},
        {"make instrument", MakeInstrumentScreen, 12},
        {"voices parameters", VoicesParamsScreen, 3},
        {"randomize", RandomizeScreen, 3},
    };
    // Only the highlighted title is checked, so the empty data directory is enough. Each screen
    // gets a fresh script and flag, and the case name tells which one failed.
    for (const Case& c : cases) {
        bool seen = false;
        Script s;
        s.WaitPasses(kHoldPasses)
            .ExtendedKey(kScanF1)
            .WaitPasses(kHoldPasses)
            .Call([&] { seen = TitleInColour(c.topic, kCurrentColour); })
            .Key(' ')
            .WaitPasses(kHoldPasses)
            .Key(kKeyEsc);
        ScriptedDisplay run(s);
        c.run();
        EXPECT_TRUE(run.Finished()) << c.name;
        EXPECT_TRUE(seen) << c.name;
    }
}
