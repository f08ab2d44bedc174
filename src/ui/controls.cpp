/*
 * Draws the buttons, sliders and toggles of the screens and handles one pointer sample per call.
 * Callers keep the state: the hot control, the slider values and the title bar's flag are passed
 * in by reference, and looks are redrawn when that state changes. Buttons go through one shared
 * protocol that lights them under the pointer and reports presses. Sliders convert between pixel
 * offsets and values through the two functions in their spec, and drawing hides the mouse pointer
 * for its duration.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/pointer.h"
#include "ui/drawing.h"
#include "ui/mouse.h"

namespace {

constexpr int kFrameColour = 9;
constexpr int kHighlightColour = 4;
constexpr int kStepRepeatMs = 125;

// Colour 0 on the outer box removes the ring that the hot look leaves around the frame.
void DrawNormalLook(const ButtonArea& a) {
    DrawFrame(a.outer.x1, a.outer.y1, a.outer.x2, a.outer.y2, 0);
    DrawFrame(a.frame.x1, a.frame.y1, a.frame.x2, a.frame.y2, kFrameColour);
}

void DrawHotLook(const ButtonArea& a) {
    DrawFrame(a.outer.x1, a.outer.y1, a.outer.x2, a.outer.y2, a.hotColour);
    DrawFrame(a.frame.x1, a.frame.y1, a.frame.x2, a.frame.y2, a.hotColour);
}

void DrawLook(const ButtonArea& a, bool hot) {
    MouseHiddenScope hidden;
    if (a.drawLook) {
        a.drawLook(hot);
    } else if (hot) {
        DrawHotLook(a);
    } else {
        DrawNormalLook(a);
    }
}

void DrawText(int x, int y, const std::string& text, int colour) {
    const int saved = GetColor();
    SetColor(colour);
    OutTextXY(x, y, text);
    SetColor(saved);
}

// Zero counts as off even inside the range: on a slider from -50 to 50 the middle position takes
// offColour.
int ThumbColour(const SliderSpec& s, int value) { return value == 0 ? s.offColour : s.onColour; }

bool Accepts(const SliderSpec& s, const PointerState& p) {
    return AnyButton(p) && p.x >= s.left && p.x <= s.right && p.y >= s.top && p.y <= s.bottom;
}

// The pixel offset the pointer asks for (the default on a right click).
int PointerOffset(const SliderSpec& s, const PointerState& p) {
    if (RightButton(p) && s.defaultOffset) return *s.defaultOffset;
    // The press area may reach past the track, so the offset is held to its ends. On a vertical
    // slider it grows downwards, and width is the track's length there too.
    const int along = s.vertical ? p.y - s.y : p.x - s.x0;
    return std::clamp(along, 0, s.width);
}

// Handles one pass; the new value, or the stored one when nothing changed.
int SliderPass(const SliderSpec& s, const PointerState& p, int value, bool& changed) {
    changed = false;
    if (!Accepts(s, p)) return value;
    const int offset = PointerOffset(s, p);
    const int next = s.valueAt(offset);
    if (next == value) return value;
    MouseHiddenScope hidden;
    DrawSliderThumb(s, s.offsetOf(value), 0);
    // Painting a thumb in colour 0 also cuts through the track, so the track is drawn again before
    // the new thumb goes on top.
    DrawSliderTrack(s);
    DrawSliderThumb(s, offset, ThumbColour(s, next));
    changed = true;
    return next;
}

template <typename T>
SliderChange SliderOn(const SliderSpec& s, const PointerState& p, T& value) {
    SliderChange change;
    change.previous = value;
    const int next = SliderPass(s, p, value, change.changed);
    // The spec works in int, so the result is limited to what T can hold: 300 becomes 255 in a
    // std::uint8_t instead of wrapping to 44.
    value = static_cast<T>(std::clamp<int>(next, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    return change;
}

}  // namespace

// Scopes may nest: an inner one finds the pointer already hidden and leaves it so, and only the
// one that found it visible shows it again.
MouseHiddenScope::MouseHiddenScope() : wasVisible_(!MouseHidden()) { HideMouse(); }

MouseHiddenScope::~MouseHiddenScope() {
    if (wasVisible_) ShowMouse();
}

void WaitForButtonsUp() {
    // A close request ends the wait too: the program must be able to leave
    // even when a release never arrives.
    while (MouseAnyButton() && !CloseRequested()) {
    }
}

void DrawPushButton(const PushButtonSpec& b) {
    MouseHiddenScope hidden;
    SetTextStyle(b.font, HorizDir, b.size);
    DrawText(b.textX, b.textY, b.text, b.colour);
    if (b.bold) DrawText(b.textX, b.textY + 1, b.text, b.colour);
    DrawFrame(b.x1, b.y1, b.x2, b.y2, kFrameColour);
}

// One pass of a button. hot.value is 0 when nothing is lit, otherwise the id of the lit control,
// so ids must be nonzero and fit in a byte.
bool ButtonProtocol(const ButtonArea& a, const PointerState& p, HotControl& hot, ButtonFires fires) {
    // 255 blocks every button, and 255 - id blocks just that one: 250 blocks button 5. Buttons
    // sharing a HotControl therefore must not have ids that add up to 255, or lighting one would
    // block the other.
    if (hot.value == 255 || hot.value == 255 - a.id) return false;
    if (!a.hit.Contains(p.x, p.y)) {
        // Only the button that holds the hot state may clear it; the others leave it alone.
        if (hot.value == a.id) {
            DrawLook(a, false);
            hot.Reset();
        }
        return false;
    }
    if (hot.value == 0) {
        DrawLook(a, true);
        hot.value = static_cast<std::uint8_t>(a.id);
    }
    if (!AnyButton(p)) return false;
    // The press has already counted, so the button fires even if the pointer leaves it before the
    // release. Waiting keeps the same press from reaching whatever the caller shows next.
    if (fires == ButtonFires::OnRelease) WaitForButtonsUp();
    return true;
}

bool PushButton(const PushButtonSpec& b, const PointerState& p, HotControl& hot, ButtonFires fires) {
    const ButtonBox frame{b.x1, b.y1, b.x2, b.y2};
    const ButtonBox outer{b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1};
    return ButtonProtocol({b.id, frame, frame, outer, 4, {}}, p, hot, fires);
}

void DrawExitButton(int x, int y) {
    MouseHiddenScope hidden;
    SetTextStyle(DefaultFont, HorizDir, 1);
    DrawText(x + 2, y, "Exit", 14);
    DrawFrame(x - 2, y - 3, x + 34, y + 10, kFrameColour);
}

bool ExitButton(const PointerState& p, int x, int y, HotControl& hot) {
    // The press area reaches one row below the frame, onto the bottom row of the outer ring.
    const ButtonBox hit{x - 2, y - 3, x + 34, y + 11};
    const ButtonBox frame{x - 2, y - 3, x + 34, y + 10};
    const ButtonBox outer{x - 3, y - 4, x + 35, y + 11};
    return ButtonProtocol({kExitButtonId, hit, frame, outer, 4, {}}, p, hot);
}

bool TitleBarToggle(const PointerState& p, bool& hot) {
    const int mouseY = p.y;
    // The flag limits drawing to the moments of entering and leaving. Row 20 itself changes
    // nothing, so a pointer resting there keeps the current look.
    if (mouseY < 20 && !hot) {
        MouseHiddenScope hidden;
        DrawFrame(0, 0, 639, 20, kHighlightColour);
        DrawFrame(1, 1, 638, 19, kHighlightColour);
        hot = true;
    } else if (mouseY > 20 && hot) {
        MouseHiddenScope hidden;
        DrawFrame(0, 0, 639, 20, kFrameColour);
        DrawFrame(1, 1, 638, 19, 0);
        hot = false;
    }
    return mouseY < 20 && AnyButton(p);
}

void DrawOnOffWord(int x, bool on) {
    MouseHiddenScope hidden;
    SetTextStyle(DefaultFont, HorizDir, 1);
    // The two words differ in length, so the old one is painted over in colour 0 before the new
    // one is drawn.
    DrawText(x, 8, on ? "(off)" : "(on)", 0);
    DrawText(x, 8, on ? "(on)" : "(off)", on ? 14 : 3);
}

// Maps offsets 0..width evenly onto low..high, both ways. With width 100 and a range of -50 to 50,
// offset 75 gives 25, and 25 gives offset 75. The width must not be 0, since valueAt divides by
// it.
SliderSpec LinearSlider(int x0, int width, int y, int low, int high, int defaultValue) {
    SliderSpec s;
    s.x0 = x0;
    s.width = width;
    s.y = y;
    s.top = y - 5;
    s.bottom = y + 5;
    s.left = x0;
    s.right = x0 + width;
    const double span = high - low;
    s.valueAt = [=](int offset) {
        return low + static_cast<int>(std::nearbyint(offset * span / width));
    };
    s.offsetOf = [=](int value) {
        // A range of a single value has no span to divide by, so its thumb stays at the start.
        return span == 0 ? 0 : static_cast<int>(std::nearbyint((value - low) * width / span));
    };
    s.defaultOffset = s.offsetOf(defaultValue);
    return s;
}

void DrawSliderTrack(const SliderSpec& s) {
    if (s.vertical) {
        DrawFrame(s.x0, s.y, s.x0, s.y + s.width, kFrameColour);
        if (s.centreTick) {
            const int c = s.y + s.width / 2;
            DrawFrame(s.x0 - s.centreTickHalf, c, s.x0 + s.centreTickHalf, c, kFrameColour);
        }
        return;
    }
    DrawFrame(s.x0, s.y, s.x0 + s.width, s.y, kFrameColour);
    if (s.centreTick) {
        const int c = s.x0 + s.width / 2;
        DrawFrame(c, s.y - s.centreTickHalf, c, s.y + s.centreTickHalf, kFrameColour);
    }
}

void DrawSliderThumb(const SliderSpec& s, int offset, int colour) {
    // The outline form exists for horizontal sliders only; a vertical one gets the filled bar,
    // with thumbHalfHeight measured across the track.
    if (s.outlineThumb && !s.vertical) {
        const int x = s.x0 + offset;
        DrawFrame(x - 1, s.y - s.thumbHalfHeight, x + 1, s.y + s.thumbHalfHeight, colour);
        return;
    }
    SetFillStyle(SolidFill, colour);
    if (s.vertical) {
        const int y = s.y + offset;
        Bar(s.x0 - s.thumbHalfHeight, y - 1, s.x0 + s.thumbHalfHeight, y + 1);
    } else {
        const int x = s.x0 + offset;
        Bar(x - 1, s.y - s.thumbHalfHeight, x + 1, s.y + s.thumbHalfHeight);
    }
}

void DrawSlider(const SliderSpec& s, int value) {
    MouseHiddenScope hidden;
    DrawSliderTrack(s);
    DrawSliderThumb(s, s.offsetOf(value), ThumbColour(s, value));
}

SliderChange Slider(const SliderSpec& s, const PointerState& p, int& value) { return SliderOn(s, p, value); }
SliderChange Slider(const SliderSpec& s, const PointerState& p, std::uint8_t& value) { return SliderOn(s, p, value); }
SliderChange Slider(const SliderSpec& s, const PointerState& p, std::uint16_t& value) { return SliderOn(s, p, value); }
SliderChange Slider(const SliderSpec& s, const PointerState& p, std::int8_t& value) { return SliderOn(s, p, value); }
SliderChange Slider(const SliderSpec& s, const PointerState& p, std::int16_t& value) { return SliderOn(s, p, value); }

void DrawStepButton(int x, int y, StepDirection direction) {
    MouseHiddenScope hidden;
    DrawFrame(x, y, x + 17, y + 13, kFrameColour);
    // The head's strokes start at y + 6 and meet at the tip, so moving the tip alone turns the
    // arrow. Each stroke is doubled one column over to match the two-column shaft.
    const int tip = direction == StepDirection::Down ? y + 10 : y + 3;
    const int saved = GetColor();
    SetColor(kFrameColour);
    Line(x + 8, y + 3, x + 8, y + 10);
    Line(x + 9, y + 3, x + 9, y + 10);
    Line(x + 3, y + 6, x + 8, tip);
    Line(x + 13, y + 6, x + 8, tip);
    Line(x + 4, y + 6, x + 9, tip);
    Line(x + 14, y + 6, x + 9, tip);
    SetColor(saved);
}

bool StepButtonPressed(int x, int y, const PointerState& p) {
    // The comparisons are strict, so the button's border does not count as part of it.
    return p.x > x && p.x < x + 17 && p.y > y && p.y < y + 13 && AnyButton(p);
}

// Called after a step: with the right button held it returns after the pause, so a polling caller
// keeps stepping, at most 8 times a second. Any other button gives one step per press, as the wait
// lasts until release.
void StepButtonWait() {
    if (MouseButton(kRightButton)) {
        Delay(kStepRepeatMs);
        return;
    }
    WaitForButtonsUp();
}

void DrawTextToggle(int x, int y, const std::string& text, bool on, int onColour) {
    MouseHiddenScope hidden;
    // No text style is set here, so the caller's current font and size apply.
    DrawText(x, y, text, on ? onColour : 8);
}
