// The "Preview"/"Test" toggle: its look in both states and its click.
#include "ui/preview_toggle.h"

#include <gtest/gtest.h>

#include "platform/scripted_display.h"
#include "screen_probe.h"
#include "ui/mouse.h"

namespace {

// Draws the toggle from a spec and a playing flag, then probes its frame, its label colour and its
// response to the pointer. Drawing and clicking are separate calls: the caller draws first, then
// polls PreviewToggle once per pass with a fresh pointer reading and the same HotControl.
constexpr PreviewToggleSpec kSetupToggle{7, 327, 108, ToggleLabel::Test};
constexpr PreviewToggleSpec kEditorToggle{8, 17, 23, ToggleLabel::Preview};

TEST(PreviewToggle, FrameAndLabelColourShowTheState) {
    for (const bool playing : {false, true}) {
        FreshScreen();
        DrawPreviewToggle(kSetupToggle, playing);
        EXPECT_EQ(GetPixel(325, 108), 9);
        EXPECT_EQ(GetPixel(378, 121), 9);
        const Ink label = InkIn(326, 109, 377, 120);
        ASSERT_FALSE(label.Empty());
        // The region lies one pixel inside the frame, whose corners are (325, 108) and (378, 121),
        // so the frame's colour 9 cannot fail the check.
        EXPECT_TRUE(AllInkIs(326, 109, 377, 120, playing ? 10 : 2));
        EXPECT_GE(label.left, 327 + 13);  // "Test" starts at x + 13
    }
    FreshScreen();
    DrawPreviewToggle(kEditorToggle, false);
    const Ink label = InkIn(16, 24, 67, 35);
    ASSERT_FALSE(label.Empty());
    EXPECT_GE(label.left, 17 + 3);  // "Preview" starts at x + 3
    EXPECT_LT(label.left, 17 + 13);
}

TEST(PreviewToggle, RedrawnLabelTakesTheNewColour) {
    FreshScreen();
    DrawPreviewToggle(kSetupToggle, false);
    DrawPreviewToggleLabel(kSetupToggle, true);
    // One pixel left in the old colour 2 would fail this, so the redraw has to cover the whole
    // earlier label.
    EXPECT_TRUE(AllInkIs(326, 109, 377, 120, 10));
    EXPECT_EQ(GetPixel(325, 108), 9);
}

TEST(PreviewToggle, HighlightsOnHoverAndFiresOnRelease) {
    FreshScreen();
    DrawPreviewToggle(kSetupToggle, false);
    HotControl hot;
    bool highlighted = false;
    bool released = false;
    ScriptedDisplay run(Script()
                            .MoveTo(350, 114)
                            .WaitPasses(3)
                            .Call([&] { highlighted = GetPixel(325, 108) == 4; })
                            .Press()
                            .WaitPasses(10)
                            .Call([&] { released = true; })
                            .Release());
    // The flag is set just before the scripted release, so firing on the press would end this loop
    // with it still false.
    while (!PreviewToggle(kSetupToggle, ReadPointer(), hot)) {
    }
    EXPECT_TRUE(highlighted);
    EXPECT_TRUE(released);  // it fired only once the button was up
    EXPECT_TRUE(run.Finished());
}

}  // namespace
