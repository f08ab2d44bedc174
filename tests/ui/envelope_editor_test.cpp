// The envelope widget driven by scripted mouse input: insert, drags, delete,
// loop stepping, the per-instance limits, the times rewritten to sum to 600,
// and XOR drawing that leaves no trace when an edit is undone.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "params/envelope.h"
#include "params/instrument_params.h"
#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "platform/scripted_display.h"
#include "screen_probe.h"
#include "ui/drawing.h"
#include "ui/envelope_editor.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"

namespace {

constexpr int kHold = 30;  // passes a press or a position is held

// Sets the curve to the given (level, time) points and loop point.
void SetCurve(EnvelopeRef e, const std::vector<std::pair<int, int>>& points, int loop = 0) {
    e.SetPointCount(static_cast<int>(points.size()));
    e.SetLoopPoint(loop);
    for (std::size_t i = 0; i < points.size(); ++i) {
        e.SetLevel(static_cast<int>(i) + 1, points[i].first);
        e.SetTime(static_cast<int>(i) + 1, points[i].second);
    }
}

int TimeSum(const EnvelopeRef& e) {
    int sum = 0;
    for (int i = 2; i <= e.PointCount(); ++i) sum += e.Time(i);
    return sum;
}

// Draws the widget and runs it until Esc; returns how many passes changed it.
int RunEditor(EnvelopeRef e, const EnvelopeLayout& layout, const EnvelopeHooks& hooks = {}) {
    DrawEnvelopeEditor(e, layout);
    int changes = 0;
    for (;;) {
        if (HandleEnvelopeEditor(e, layout, ReadPointer(), hooks)) ++changes;
        if (PollScreenKey().Is(kKeyEsc)) return changes;
    }
}

Script& Press(Script& s, int x, int y, unsigned buttons = kLeftButton) {
    return s.MoveTo(x, y).WaitPasses(kHold).Press(buttons).WaitPasses(kHold);
}

Script& Click(Script& s, int x, int y, unsigned buttons = kLeftButton) {
    return Press(s, x, y, buttons).Release().WaitPasses(kHold);
}

// Screen position of a curve point on the smoothing layout (top 50).
int Sx(int col) { return 20 + col; }
int Sy(int level) { return 50 + level / 2; }

class EnvelopeEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        MouseReset();
        FreshScreen();
        ClearAllParams();
    }

    EnvelopeRef Smoothing() { return SmoothingEnvelope(gParams); }
};

}  // namespace

TEST_F(EnvelopeEditorTest, TwoPointsSpanTheBoxAndAnEditRewritesTheTimeTo600) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{100, 0}, {100, 100}});
    EXPECT_EQ(EnvelopeColumns(e), (std::vector<int>{0, 600}));
    DrawEnvelopeEditor(e, kSmoothingEnvelopeLayout);
    EXPECT_EQ(GetPixel(Sx(600) - 2, Sy(100) - 2), 11);  // the last point's marker at column 600
    EXPECT_EQ(GetPixel(Sx(0) + 2, Sy(100) + 2), 11);
    EXPECT_EQ(GetPixel(Sx(300), Sy(100)), 3);           // the segment
    EXPECT_EQ(GetPixel(19, 49), 9);                     // box (19, T - 1)-(621, T + 129)
    EXPECT_EQ(GetPixel(621, 179), 9);

    Script s;
    Click(s, Sx(300), 70).Key(kKeyEsc);
    ScriptedDisplay run(s);
    EXPECT_GE(RunEditor(e, kSmoothingEnvelopeLayout), 1);
    ASSERT_EQ(e.PointCount(), 3);
    EXPECT_EQ(e.Level(2), 40);
    EXPECT_EQ(e.Time(2), 300);
    EXPECT_EQ(e.Time(3), 300);
}

TEST_F(EnvelopeEditorTest, InsertedPointIsDraggedByTheSamePress) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{0, 0}, {0, 600}});
    int hookCalls = 0;
    Script s;
    Press(s, Sx(200), Sy(100)).MoveTo(Sx(250), Sy(120)).WaitPasses(kHold).MoveTo(Sx(400), Sy(160));
    s.WaitPasses(kHold).Release().WaitPasses(kHold).Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout, {[&] { ++hookCalls; }});
    ASSERT_EQ(e.PointCount(), 3);
    EXPECT_EQ(e.Level(2), 160);
    EXPECT_EQ(EnvelopeColumns(e), (std::vector<int>{0, 400, 600}));
    EXPECT_EQ(TimeSum(e), 600);
    EXPECT_GE(hookCalls, 3);  // the insert and each step of the drag
}

TEST_F(EnvelopeEditorTest, DraggedPointStopsOneColumnShortOfItsNeighbours) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{0, 0}, {100, 200}, {100, 200}, {0, 200}});
    {
        Script s;
        Press(s, Sx(200), Sy(100)).MoveTo(Sx(590), Sy(100)).WaitPasses(kHold).Call([&] {
            EXPECT_EQ(EnvelopeColumns(e)[1], 399);  // stored while the drag goes on
        });
        s.Release().WaitPasses(kHold).Key(kKeyEsc);
        ScriptedDisplay run(s);
        RunEditor(e, kSmoothingEnvelopeLayout);
    }
    EXPECT_EQ(EnvelopeColumns(e), (std::vector<int>{0, 399, 400, 600}));
    EXPECT_EQ(e.Time(3), 1);
    EXPECT_EQ(TimeSum(e), 600);

    // Both points are near the pointer now: the later one is taken.
    FreshScreen();
    Script s;
    Press(s, Sx(399), Sy(100)).MoveTo(Sx(500), Sy(100)).WaitPasses(kHold).Release().WaitPasses(kHold);
    Press(s, Sx(399), Sy(100)).MoveTo(0, Sy(100)).WaitPasses(kHold).Release().WaitPasses(kHold).Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout);
    EXPECT_EQ(EnvelopeColumns(e), (std::vector<int>{0, 1, 500, 600}));
    EXPECT_EQ(e.Time(2), 1);
}

TEST_F(EnvelopeEditorTest, EndPointsMoveOnlyVerticallyAndRowsAreClamped) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{100, 0}, {100, 100}, {100, 100}});
    Script s;
    Press(s, Sx(595), Sy(100)).MoveTo(Sx(450), Sy(30)).WaitPasses(kHold).Release().WaitPasses(kHold);
    Press(s, Sx(0), Sy(100)).MoveTo(Sx(100), 400).WaitPasses(kHold).Release().WaitPasses(kHold).Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout);
    ASSERT_EQ(e.PointCount(), 3);
    EXPECT_EQ(e.Level(3), 30);
    EXPECT_EQ(e.Level(1), 254);  // row 127, the bottom of the box
    EXPECT_EQ(EnvelopeColumns(e), (std::vector<int>{0, 300, 600}));
}

TEST_F(EnvelopeEditorTest, RightButtonDeletesOnlyMiddlePoints) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{100, 0}, {20, 150}, {200, 150}, {100, 300}});
    Script s;
    Click(s, Sx(0), Sy(100), kRightButton);     // first: refused
    Click(s, Sx(600), Sy(100), kRightButton);   // last: refused
    Click(s, Sx(450), Sy(0), kRightButton);     // nothing found: nothing
    Click(s, Sx(150), Sy(20), kRightButton);    // point 2
    s.Call([&] {
        EXPECT_EQ(e.PointCount(), 3);
        EXPECT_EQ(EnvelopeColumns(e), (std::vector<int>{0, 300, 600}));
    });
    Click(s, Sx(300), Sy(200) + 3, kRightButton);
    Click(s, Sx(300), Sy(100), kRightButton);   // two points left: refused, and no insert either
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout);
    ASSERT_EQ(e.PointCount(), 2);
    EXPECT_EQ(e.Level(1), 100);
    EXPECT_EQ(e.Level(2), 100);
    EXPECT_EQ(e.Time(2), 600);
}

TEST_F(EnvelopeEditorTest, InsertingIntoAFullEnvelopeDoesNothing) {
    struct Case {
        const char* name;
        EnvelopeRef env;
        EnvelopeLayout layout;
        int max;
    };
    Case cases[] = {
        {"smoothing", SmoothingEnvelope(gParams), kSmoothingEnvelopeLayout, 32},
        {"flanger", FlangerEnvelope(gParams), kFlangerEnvelopeLayout, 32},
        {"filter", FilterEnvelope(gParams, 3), kFilterEnvelopeLayout, 32},
        {"transform", TransformEnvelope(gParams, 32), kTransformEnvelopeLayout, 32},
        {"band width", BandWidthEnvelope(gParams), kBandWidthEnvelopeLayout, 24},
        {"resonance", ResonanceEnvelope(gParams), kResonanceEnvelopeLayout, 16},
    };
    for (Case& c : cases) {
        FreshScreen();
        // max - 1 points 10 columns apart, then one more at the far end.
        std::vector<std::pair<int, int>> points{{0, 0}};
        for (int i = 2; i < c.max; ++i) points.push_back({0, 10});
        points.push_back({0, 600 - 10 * (c.max - 2)});
        SetCurve(c.env, points);
        const int y = c.layout.top + 100;
        Script s;
        Click(s, 20 + 500, y).Call([&] { EXPECT_EQ(c.env.PointCount(), c.max) << c.name; });
        Click(s, 20 + 550, y).Key(kKeyEsc);
        ScriptedDisplay run(s);
        RunEditor(c.env, c.layout);
        EXPECT_EQ(c.env.PointCount(), c.max) << c.name;
        EXPECT_EQ(TimeSum(c.env), 600) << c.name;
    }
}

TEST_F(EnvelopeEditorTest, LoopStepsUpAndDownThroughOff) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{0, 0}, {50, 100}, {60, 100}, {70, 100}, {0, 100}});  // 5 points
    const int L = kSmoothingEnvelopeLayout.loopRow;
    std::vector<int> seen;
    Script s;
    for (int i = 0; i < 5; ++i) Click(s, 180, L + 6).Call([&] { seen.push_back(e.LoopPoint()); });
    for (int i = 0; i < 5; ++i) Click(s, 160, L + 6).Call([&] { seen.push_back(e.LoopPoint()); });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 4, 3, 2, 1, 0}));
}

TEST_F(EnvelopeEditorTest, LoopLinesAndReadout) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{0, 0}, {200, 300}, {0, 300}});
    const int L = kSmoothingEnvelopeLayout.loopRow;
    DrawEnvelopeEditor(e, kSmoothingEnvelopeLayout);
    EXPECT_EQ(GetPixel(118, L), 1);            // readout bar
    EXPECT_TRUE(AllInkIs(120, L + 3, 143, L + 10, 1) == false);
    EXPECT_NE(GetPixel(620, 50 + 20), 11);     // no loop: no end line
    Script s;
    Click(s, 180, L + 6).Key(kKeyEsc);         // loop point 1
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout);
    EXPECT_EQ(e.LoopPoint(), 1);
    EXPECT_EQ(GetPixel(620, 50 + 20), 11);     // the end line
    EXPECT_EQ(GetPixel(20, 50 + 60), 11);      // the loop point's line at column 0
    EXPECT_EQ(GetPixel(152, L), 9);            // the step buttons' frames
    EXPECT_EQ(GetPixel(189, L + 13), 9);
}

TEST_F(EnvelopeEditorTest, RightButtonHeldOnAStepButtonRepeatsEightTimesASecond) {
    EnvelopeRef e = Smoothing();
    std::vector<std::pair<int, int>> points{{0, 0}};
    for (int i = 0; i < 19; ++i) points.push_back({0, 30});
    SetCurve(e, points);  // 20 points
    const int L = kSmoothingEnvelopeLayout.loopRow;
    Script s;
    s.MoveTo(180, L + 6).WaitPasses(kHold).Press(kRightButton).WaitMs(1000).Release().WaitPasses(kHold);
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout);
    EXPECT_GE(e.LoopPoint(), 8);
    EXPECT_LE(e.LoopPoint(), 9);
}

TEST_F(EnvelopeEditorTest, DeletingMovesOrSwitchesOffTheLoopPoint) {
    struct Case {
        const char* what;
        int loop;
        int deletedColumn;
        int loopAfter;
    } cases[] = {
        {"loop point in the middle moves to the next point", 2, 200, 2},
        {"loop point last but one switches the loop off", 3, 400, 0},
        {"point before the loop point", 3, 200, 2},
        {"point after the loop point", 2, 400, 2},
    };
    for (const Case& c : cases) {
        FreshScreen();
        EnvelopeRef e = Smoothing();
        SetCurve(e, {{0, 0}, {100, 200}, {100, 200}, {0, 200}}, c.loop);
        Script s;
        Click(s, Sx(c.deletedColumn), Sy(100), kRightButton).Key(kKeyEsc);
        ScriptedDisplay run(s);
        RunEditor(e, kSmoothingEnvelopeLayout);
        EXPECT_EQ(e.PointCount(), 3) << c.what;
        EXPECT_EQ(e.LoopPoint(), c.loopAfter) << c.what;
        // The lines on the screen agree with the loop point.
        const bool endLine = GetPixel(620, 50 + 10) == 11;
        EXPECT_EQ(endLine, c.loopAfter != 0) << c.what;
    }
}

TEST_F(EnvelopeEditorTest, UndoneEditsLeaveNoTraceOnTheScreen) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{40, 0}, {100, 300}, {40, 300}}, 2);
    DrawEnvelopeEditor(e, kSmoothingEnvelopeLayout);
    const std::vector<std::uint8_t> before = Snapshot();
    Script s;
    Click(s, Sx(150), Sy(200));                   // insert a point
    Click(s, Sx(150), Sy(200), kRightButton);     // and delete it
    Press(s, Sx(300), Sy(100)).MoveTo(Sx(350), Sy(150)).WaitPasses(kHold).MoveTo(Sx(300), Sy(100));
    s.WaitPasses(kHold).Release().WaitPasses(kHold).Key(kKeyEsc);  // drag the loop point away and back
    ScriptedDisplay run(s);
    for (;;) {
        HandleEnvelopeEditor(e, kSmoothingEnvelopeLayout, ReadPointer());
        if (PollScreenKey().Is(kKeyEsc)) break;
    }
    EXPECT_EQ(e.PointCount(), 3);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(EnvelopeEditorTest, ResonanceCurveHasNoLoopRow) {
    EnvelopeRef e = ResonanceEnvelope(gParams);
    SetCurve(e, {{0, 0}, {0, 100}});
    DrawEnvelopeEditor(e, kResonanceEnvelopeLayout);
    EXPECT_EQ(GetPixel(19, 100), 9);
    EXPECT_TRUE(InkIn(0, 190, 639, 479).Empty());
    EXPECT_FALSE(InkIn(300, 45, 400, 58).Empty());  // "Resonance Envelope"
    const int left = InkIn(200, 45, 400, 58).left;    // written from column 270
    EXPECT_GE(left, 270);
    EXPECT_LE(left, 272);
}

// The owner learns which point a press grabbed, before the drag changes it,
// and 0 after a delete; an insert grabs nothing until the next pass finds
// the new point under the pointer.
TEST_F(EnvelopeEditorTest, GrabbedHookNamesThePointAndZeroAfterADelete) {
    EnvelopeRef e = Smoothing();
    SetCurve(e, {{100, 0}, {20, 300}, {100, 300}});
    std::vector<int> grabbed;
    std::vector<int> levelAtGrab;
    EnvelopeHooks hooks;
    hooks.grabbed = [&](int point) {
        grabbed.push_back(point);
        levelAtGrab.push_back(point == 0 ? -1 : e.Level(point));
    };
    Script s;
    Press(s, Sx(300), Sy(20)).MoveTo(Sx(300), Sy(60)).WaitPasses(kHold).Release().WaitPasses(kHold);
    Click(s, Sx(598), Sy(100));
    Click(s, Sx(300), Sy(60), kRightButton);
    Press(s, Sx(150), Sy(200)).Release().WaitPasses(kHold);
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunEditor(e, kSmoothingEnvelopeLayout, hooks);
    ASSERT_EQ(grabbed.size(), 4u);
    EXPECT_EQ(grabbed[0], 2);
    EXPECT_EQ(levelAtGrab[0], 20);  // before the drag moved it
    EXPECT_EQ(e.PointCount(), 3);   // the inserted point
    EXPECT_EQ(grabbed[1], 3);
    EXPECT_EQ(grabbed[2], 0);       // the delete
    EXPECT_EQ(grabbed[3], 2);       // the new point, found on the next pass of the press
}
