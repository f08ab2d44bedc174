/*
 * Draws an envelope as points joined by lines and lets the mouse drag, insert and delete points
 * and step the loop point. Each call builds a fresh Editor, which turns the stored times into
 * screen columns; edits work on those columns and write the result back to the envelope. The curve
 * is drawn in XOR, so a shape is erased by drawing it again at the same coordinates: the old shape
 * has to be redrawn before its data changes, the new one after. A press is offered to the curve
 * first and then to the loop buttons.
 */
#include "ui/envelope_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/display.h"
#include "platform/pointer.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kLeft = 20;      // screen column of curve column 0
constexpr int kWidth = 600;    // curve columns 0..600
// Two levels share a row: 200 and 201 both show at row 100, and a drag to that row stores 200.
constexpr int kMaxRow = 127;   // curve rows 0..127 (Level / 2)
constexpr int kFindDistance = 15;
constexpr int kDownButtonX = 152;
constexpr int kUpButtonX = 172;

constexpr int kSegmentColour = 3;
constexpr int kMarkerColour = 11;

// The working state of one call, rebuilt from the stored envelope.
class Editor {
public:
    Editor(EnvelopeRef envelope, const EnvelopeLayout& layout, const EnvelopeHooks& hooks)
        : env_(envelope), layout_(layout), hooks_(hooks), n_(envelope.Points()) {
        const std::vector<int> columns = EnvelopeColumns(envelope);
        // Slot 0 is padding, so that x_ and the envelope's accessors take the same point number.
        x_.assign(columns.size() + 1, 0);
        std::copy(columns.begin(), columns.end(), x_.begin() + 1);
    }

    bool Editable() const { return n_ >= 2; }
    bool HasLoop() const { return layout_.loopRow >= 0; }

    // The end line is drawn only when a loop point is stored. StepDown and StepUp depend on this,
    // since their XOR calls toggle whatever is on the screen.
    void DrawCurve() {
        XorMode xorMode;
        if (env_.LoopPoint() != 0) {
            EndLine();
            // A stored loop point at (or past) the last point starts no loop: its
            // line would fall on the end line and XOR it away, and the step
            // buttons would then leave a stale line.
            if (env_.LoopPoint() < n_) LoopLine(env_.LoopPoint());
        }
        for (int i = 1; i <= n_; ++i) {
            Marker(i);
            if (i > 1) Segment(i);
        }
    }

    void DrawReadout() {
        if (!HasLoop()) return;
        const int L = layout_.loopRow;
        // The field is filled first, so the previous value is gone before the new text is drawn.
        SetFillStyle(SolidFill, 1);
        Bar(118, L, 145, L + 12);
        SetTextStyle(DefaultFont, HorizDir, 1);
        if (env_.LoopPoint() != 0) {
            DrawNumber3(120, L + 3, env_.LoopPoint(), 10);
        } else {
            const int saved = GetColor();
            SetColor(10);
            OutTextXY(120, L + 3, "OFF ");
            SetColor(saved);
        }
    }

    // The mouse edits of the curve; true when something changed.
    bool Edit(const PointerState& p) {
        const int mouseX = p.x;
        const int mouseY = p.y;
        // The last point sits at screen column 620, just outside this range; it is still caught
        // from the left because FindPoint accepts a near miss.
        if (mouseX < kLeft || mouseX > kLeft + kWidth - 1) return false;
        if (mouseY < layout_.top || mouseY > layout_.top + 128) return false;
        if ((p.buttons & 7u) == 0) return false;
        const int col = mouseX - kLeft;
        const int row = mouseY - layout_.top;
        const int found = FindPoint(col, row);
        // The right button wins when several are down. It deletes inner points only, so the first
        // and last points stay and the curve keeps both its ends.
        if ((p.buttons & kRightButton) != 0) {
            if (found > 1 && found < n_ && n_ > 2) return Delete(found);
            return false;
        }
        if (found >= 1) Grabbed(found);
        if (found == 1 || found == n_) return DragEnd(found, row);
        if (found > 1) return DragMiddle(found, col, row);
        return Insert(col, row);
    }

    // The loop-point step buttons; true when the loop point moved.
    bool StepLoop(const PointerState& p) {
        if (!HasLoop() || !Editable()) return false;
        const int L = layout_.loopRow;
        if (StepButtonPressed(kDownButtonX, L, p)) {
            StepDown();
        } else if (StepButtonPressed(kUpButtonX, L, p)) {
            StepUp();
        } else {
            return false;
        }
        // The hook runs before the wait, so the owner can refresh its displays while the button is
        // still held.
        Changed();
        StepButtonWait();
        return true;
    }

private:
    // The destructor sets copy mode rather than the earlier mode, so these scopes must not be
    // nested: the end of an inner one would also end XOR for the outer.
    struct XorMode {
        XorMode() { SetWriteMode(XorPut); }
        ~XorMode() { SetWriteMode(CopyPut); }
    };

    int ScreenX(int i) const { return kLeft + x_[i]; }
    int ScreenY(int i) const { return layout_.top + env_.Level(i) / 2; }

    // The segment from point i - 1 to point i (XOR: a second call erases it).
    void Segment(int i) {
        SetColor(kSegmentColour);
        Line(ScreenX(i - 1), ScreenY(i - 1), ScreenX(i), ScreenY(i));
    }

    // The two outlines, 5 and 3 pixels square, share no pixel, so they do not cancel each other in
    // XOR and a second call erases both.
    void Marker(int i) {
        SetColor(kMarkerColour);
        Rectangle(ScreenX(i) - 2, ScreenY(i) - 2, ScreenX(i) + 2, ScreenY(i) + 2);
        Rectangle(ScreenX(i) - 1, ScreenY(i) - 1, ScreenX(i) + 1, ScreenY(i) + 1);
    }

    void VerticalLine(int screenX) {
        SetColor(kMarkerColour);
        Line(screenX, layout_.top, screenX, layout_.top + 128);
    }

    void EndLine() { VerticalLine(kLeft + kWidth); }

    // The line of loop point lp; nothing for a value that names no point.
    void LoopLine(int lp) {
        if (lp >= 1 && lp <= n_) VerticalLine(ScreenX(lp));
    }

    // Distance is columns plus rows: 7 and 7 off gives 14, a hit; 8 and 7 gives 15, a miss. When
    // several points are in reach the highest-numbered one is returned, not the nearest, and 0
    // means none.
    int FindPoint(int col, int row) const {
        int found = 0;
        for (int i = 1; i <= n_; ++i) {
            if (std::abs(x_[i] - col) + std::abs(env_.Level(i) / 2 - row) < kFindDistance) found = i;
        }
        return found;
    }

    // Rewrites the times from the columns, so that they add up to 600;
    // true when a stored time changed.
    bool RewriteTimes() {
        // The first column is 0 and the last 600, so the differences sum to 600: columns 0, 150,
        // 600 give times 150 and 450. The time of point 1 is not touched.
        bool changed = false;
        for (int i = 2; i <= n_; ++i) {
            const int t = x_[i] - x_[i - 1];
            if (env_.Time(i) != t) changed = true;
            env_.SetTime(i, t);
        }
        return changed;
    }

    void Changed() {
        if (hooks_.changed) hooks_.changed();
    }

    void Grabbed(int i) {
        if (hooks_.grabbed) hooks_.grabbed(i);
    }

    bool Delete(int i) {
        MouseHiddenScope hidden;
        int lp = env_.LoopPoint();
        {
            XorMode xorMode;
            // Both segments that meet at the point are erased while x_ and the levels still hold
            // the old positions; the single segment that replaces them is drawn after the shift.
            Segment(i);
            Segment(i + 1);
            Marker(i);
            if (i == lp) {
                LoopLine(i);
                LoopLine(i + 1);  // at the last point this erases the end line
            }
            for (int j = i; j < n_; ++j) {
                x_[j] = x_[j + 1];
                env_.SetLevel(j, env_.Level(j + 1));
            }
            --n_;
            // A deleted loop point hands the loop to the point that moves into its number, or
            // turns it off if that is now the last point. A loop point further along drops by one
            // to keep naming the same point.
            if (i == lp) {
                if (i == n_) lp = 0;
            } else if (i < lp) {
                --lp;
            }
            env_.SetPointCount(n_);
            env_.SetLoopPoint(lp);
            RewriteTimes();
            Segment(i);
        }
        DrawReadout();
        Grabbed(0);
        Changed();
        // Without this wait, a right button still held on the next pass could delete another point
        // within reach.
        WaitForButtonsUp();
        return true;
    }

    // Waits until the pointer moves (or only its row, for the end points) or
    // the buttons are released; false on release.
    static bool NextPosition(int& mouseX, int& mouseY, bool rowOnly) {
        for (;;) {
            const PointerState p = ReadPointer();
            if ((p.buttons & 7u) == 0 || CloseRequested()) return false;
            if (p.y != mouseY || (!rowOnly && p.x != mouseX)) {
                mouseX = p.x;
                mouseY = p.y;
                return true;
            }
        }
    }

    bool DragEnd(int i, int row) {
        MouseHiddenScope hidden;
        // An end point touches one segment only: segment 2 for the first point, segment n_ for the
        // last.
        const int neighbour = i == 1 ? 2 : i;
        int mouseX = 0;
        int mouseY = row + layout_.top;
        bool changed = false;
        do {
            const int level = 2 * std::clamp(mouseY - layout_.top, 0, kMaxRow);
            // In this do loop, continue goes to the NextPosition test, so an unchanged level still
            // waits for the next move or the release.
            if (level == env_.Level(i)) continue;
            XorMode xorMode;
            Marker(i);
            Segment(neighbour);
            env_.SetLevel(i, level);
            Marker(i);
            Segment(neighbour);
            RewriteTimes();
            changed = true;
            // XOR mode is still set while the hook runs, so a display that it refreshes has to
            // switch to copy mode itself.
            Changed();
        } while (NextPosition(mouseX, mouseY, true));
        // A click without movement can still change stored times: 100 and 200 place the points at
        // columns 0, 200 and 600, and are rewritten as 200 and 400.
        if (RewriteTimes()) changed = true;
        DrawReadout();
        return changed;
    }

    bool DragMiddle(int i, int col, int row) {
        MouseHiddenScope hidden;
        const bool isLoop = i == env_.LoopPoint();
        int mouseX = col + kLeft;
        int mouseY = row + layout_.top;
        bool changed = false;
        do {
            // The point stays strictly between its neighbours: with those at columns 100 and 200
            // it can go from 101 to 199. This keeps the point order and leaves each neighbouring
            // segment at least one column wide.
            int c = std::clamp(mouseX - kLeft, 1, kWidth - 1);
            if (c <= x_[i - 1]) c = x_[i - 1] + 1;
            if (c >= x_[i + 1]) c = x_[i + 1] - 1;
            const int level = 2 * std::clamp(mouseY - layout_.top, 0, kMaxRow);
            if (c == x_[i] && level == env_.Level(i)) continue;
            XorMode xorMode;
            // Everything attached to the point is erased here, before x_ and the level change;
            // afterwards the old coordinates would be lost and the old lines would stay on the
            // screen.
            Segment(i);
            Segment(i + 1);
            Marker(i);
            if (isLoop) LoopLine(i);
            x_[i] = c;
            env_.SetLevel(i, level);
            if (isLoop) LoopLine(i);
            Segment(i);
            Segment(i + 1);
            Marker(i);
            RewriteTimes();  // the owner's displays read the stored curve during the drag
            changed = true;
            Changed();
        } while (NextPosition(mouseX, mouseY, false));
        if (RewriteTimes()) changed = true;
        DrawReadout();
        return changed;
    }

    bool Insert(int col, int row) {
        if (n_ >= env_.MaxPoints() || n_ >= env_.Capacity()) return false;
        // Looks for the segment whose ends lie strictly to either side of the column. A column
        // that already holds a point matches none, so nothing is inserted there.
        int k = 2;
        while (k <= n_ && !(x_[k - 1] < col && col < x_[k])) ++k;
        if (k > n_) return false;
        MouseHiddenScope hidden;
        {
            XorMode xorMode;
            Segment(k);
            ++n_;
            x_.push_back(0);
            // Runs from the end downwards, so each point is copied before its slot is overwritten.
            for (int j = n_; j > k; --j) {
                x_[j] = x_[j - 1];
                env_.SetLevel(j, env_.Level(j - 1));
            }
            x_[k] = col;
            env_.SetLevel(k, 2 * std::min(row, kMaxRow));
            env_.SetPointCount(n_);
            // The loop stays on the same point under its new number: inserting point 2 turns loop
            // point 3 into 4. Its column does not change, so its line needs no redraw.
            if (k <= env_.LoopPoint()) env_.SetLoopPoint(env_.LoopPoint() + 1);
            Segment(k);
            Segment(k + 1);
            Marker(k);
            RewriteTimes();
        }
        DrawReadout();
        Changed();
        // There is no wait for release, so if the button is still down on the next pass, FindPoint
        // finds the new point and the press goes on as a drag.
        return true;
    }

    // OFF -> PointCount - 1 -> ... -> 1 -> OFF.
    void StepDown() {
        MouseHiddenScope hidden;
        int lp = env_.LoopPoint();
        {
            XorMode xorMode;
            // Starting from OFF counts as standing on the last point, and the end line appears
            // with the loop. With 4 points, OFF becomes 4 and then 3.
            if (lp == 0) {
                lp = n_;
                EndLine();
            }
            // A loop point stored at the last point has no line of its own, so there is none to
            // erase.
            if (lp != 0 && lp != n_) LoopLine(lp);
            --lp;
            if (lp == 0) {
                EndLine();
            } else {
                LoopLine(lp);
            }
        }
        env_.SetLoopPoint(lp);
        DrawReadout();
    }

    // OFF -> 1 -> ... -> PointCount - 1 -> OFF.
    void StepUp() {
        MouseHiddenScope hidden;
        int lp = env_.LoopPoint();
        {
            XorMode xorMode;
            if (lp != 0 && lp != n_) LoopLine(lp);
            // Leaving OFF draws the end line; the same call below erases it when the loop goes
            // back to OFF. With 2 points the steps are OFF, 1, OFF.
            if (lp == 0) EndLine();
            ++lp;
            if (lp >= n_) {
                lp = 0;
                EndLine();
            } else {
                LoopLine(lp);
            }
        }
        env_.SetLoopPoint(lp);
        DrawReadout();
    }

    EnvelopeRef env_;
    const EnvelopeLayout& layout_;
    const EnvelopeHooks& hooks_;
    int n_;
    std::vector<int> x_;  // x_[i] is the column of point i (1-based)
};

void DrawStepButtons(int L) {
    DrawStepButton(kDownButtonX, L, StepDirection::Down);
    DrawStepButton(kUpButtonX, L, StepDirection::Up);
}

}  // namespace

// Scales the times to the 600 columns, whatever they add up to: times 100 and 200 give columns 0,
// 200 and 600. With fewer than two points there is nothing to scale and the columns stay 0.
std::vector<int> EnvelopeColumns(const EnvelopeRef& env) {
    const int n = env.Points();
    std::vector<int> x(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (n < 2) return x;
    long total = 0;
    for (int i = 2; i <= n; ++i) total += env.Time(i);
    long sum = 0;
    for (int i = 2; i <= n; ++i) {
        sum += env.Time(i);
        // Times that are all 0 (a damaged file) spread the points evenly.
        const double share = total > 0 ? static_cast<double>(sum) / static_cast<double>(total)
                                       : static_cast<double>(i - 1) / (n - 1);
        // Each column is rounded from the running sum rather than from its own time, so rounding
        // errors do not build up along the curve.
        x[static_cast<std::size_t>(i - 1)] = static_cast<int>(std::nearbyint(share * kWidth));
    }
    x.back() = kWidth;
    return x;
}

// Expects the curve area to be blank: nothing here clears it, and drawing the XOR curve over an
// identical one would erase it.
void DrawEnvelopeEditor(EnvelopeRef envelope, const EnvelopeLayout& layout) {
    MouseHiddenScope hidden;
    const int saved = GetColor();
    const int T = layout.top;
    DrawFrame(19, T - 1, 621, T + 129, 9);
    Editor editor(envelope, layout, EnvelopeHooks{});
    if (layout.loopRow >= 0) {
        const int L = layout.loopRow;
        SetTextStyle(DefaultFont, HorizDir, 1);
        SetColor(10);
        OutTextXY(20, L + 3, "Loop point - ");
        DrawStepButtons(L);
        editor.DrawReadout();
    }
    if (editor.Editable()) editor.DrawCurve();
    SetTextStyle(SmallFont, HorizDir, 4);
    if (layout.scaleNumber > 0) {
        DrawNumber3(580, layout.scaleRow, layout.scaleNumber, 10);
        SetColor(10);
        OutTextXY(600, layout.scaleRow, "sec.");
    }
    SetColor(11);
    OutTextXY(layout.titleX, T - 15, layout.title);
    SetColor(saved);
}

bool HandleEnvelopeEditor(EnvelopeRef envelope, const EnvelopeLayout& layout, const PointerState& pointer,
                          const EnvelopeHooks& hooks) {
    bool changed = false;
    {
        Editor editor(envelope, layout, hooks);
        if (editor.Editable()) changed = editor.Edit(pointer);
    }
    // The step buttons see the curve as the edit left it.
    Editor editor(envelope, layout, hooks);
    // StepLoop comes first in the expression, so it runs even when the edit has already changed
    // something.
    return editor.StepLoop(pointer) || changed;
}
