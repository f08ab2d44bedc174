#include "ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/pointer.h"
#include "ui/drawing.h"
#include "ui/mouse.h"

namespace {

constexpr int kFrameColour = 9;
constexpr int kHighlightColour = 4;
constexpr int kStepRepeatMs = 125;

struct Box {
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The push-button protocol shared by every framed button: hit area, frame
// and the outer rectangle that frames the highlight.
bool ClickProtocol(int id, Box hit, Box frame, Box outer, int mouseX, int mouseY, HotControl& hot) {
    if (hot.value == 255 || hot.value == 255 - id) return false;
    if (!hit.Contains(mouseX, mouseY)) {
        if (hot.value == id) {
            MouseHiddenScope hidden;
            DrawFrame(outer.x1, outer.y1, outer.x2, outer.y2, 0);
            DrawFrame(frame.x1, frame.y1, frame.x2, frame.y2, kFrameColour);
            hot.Reset();
        }
        return false;
    }
    if (hot.value == 0) {
        MouseHiddenScope hidden;
        DrawFrame(outer.x1, outer.y1, outer.x2, outer.y2, kHighlightColour);
        DrawFrame(frame.x1, frame.y1, frame.x2, frame.y2, kHighlightColour);
        hot.value = static_cast<std::uint8_t>(id);
    }
    if (!MouseAnyButton()) return false;
    WaitForButtonsUp();
    return true;
}

void DrawText(int x, int y, const std::string& text, int colour) {
    const int saved = GetColor();
    SetColor(colour);
    OutTextXY(x, y, text);
    SetColor(saved);
}

int ThumbColour(const SliderSpec& s, int value) { return value == 0 ? s.offColour : 10; }

void DrawTrack(const SliderSpec& s) {
    DrawFrame(s.x0, s.y, s.x0 + s.width, s.y, kFrameColour);
    if (s.centreTick) {
        const int c = s.x0 + s.width / 2;
        DrawFrame(c, s.y - 3, c, s.y + 3, kFrameColour);
    }
}

void DrawThumb(const SliderSpec& s, int offset, int colour) {
    const int x = s.x0 + offset;
    DrawFrame(x - 1, s.y - s.thumbHalfHeight, x + 1, s.y + s.thumbHalfHeight, colour);
}

// Handles one pass; the new value, or the stored one when nothing changed.
int SliderPass(const SliderSpec& s, int mouseX, int mouseY, int value, bool& changed) {
    changed = false;
    if (!MouseAnyButton()) return value;
    if (mouseX < s.left || mouseX > s.right || mouseY < s.top || mouseY > s.bottom) return value;
    const int offset = MouseButton(kRightButton) ? s.defaultOffset
                                                     : std::clamp(mouseX - s.x0, 0, s.width);
    const int next = s.valueAt(offset);
    if (next == value) return value;
    MouseHiddenScope hidden;
    // The thumb was drawn either where a full redraw put it or where the
    // pointer was on the last change, so the whole thumb band is cleared.
    SetFillStyle(SolidFill, 0);
    Bar(s.x0 - 1, s.y - s.thumbHalfHeight, s.x0 + s.width + 1, s.y + s.thumbHalfHeight);
    DrawTrack(s);
    DrawThumb(s, offset, ThumbColour(s, next));
    changed = true;
    return next;
}

}  // namespace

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

bool PushButton(const PushButtonSpec& b, int mouseX, int mouseY, HotControl& hot) {
    const Box frame{b.x1, b.y1, b.x2, b.y2};
    const Box outer{b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1};
    return ClickProtocol(b.id, frame, frame, outer, mouseX, mouseY, hot);
}

void DrawExitButton(int x, int y) {
    MouseHiddenScope hidden;
    SetTextStyle(DefaultFont, HorizDir, 1);
    DrawText(x + 2, y, "Exit", 14);
    DrawFrame(x - 2, y - 3, x + 34, y + 10, kFrameColour);
}

bool ExitButton(int mouseX, int mouseY, int x, int y, HotControl& hot) {
    const Box hit{x - 2, y - 3, x + 34, y + 11};
    const Box frame{x - 2, y - 3, x + 34, y + 10};
    const Box outer{x - 3, y - 4, x + 35, y + 11};
    return ClickProtocol(kExitButtonId, hit, frame, outer, mouseX, mouseY, hot);
}

bool TitleBarToggle(int mouseY, bool& hot) {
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
    return mouseY < 20 && MouseAnyButton();
}

void DrawOnOffWord(int x, bool on) {
    MouseHiddenScope hidden;
    SetTextStyle(DefaultFont, HorizDir, 1);
    DrawText(x, 8, on ? "(off)" : "(on)", 0);
    DrawText(x, 8, on ? "(on)" : "(off)", on ? 14 : 3);
}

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
        return span == 0 ? 0 : static_cast<int>(std::nearbyint((value - low) * width / span));
    };
    s.defaultOffset = s.offsetOf(defaultValue);
    return s;
}

void DrawSlider(const SliderSpec& s, int value) {
    MouseHiddenScope hidden;
    DrawTrack(s);
    DrawThumb(s, s.offsetOf(value), ThumbColour(s, value));
}

bool Slider(const SliderSpec& s, int mouseX, int mouseY, int& value) {
    bool changed = false;
    value = SliderPass(s, mouseX, mouseY, value, changed);
    return changed;
}

bool Slider(const SliderSpec& s, int mouseX, int mouseY, std::uint8_t& value) {
    bool changed = false;
    const int next = SliderPass(s, mouseX, mouseY, value, changed);
    value = static_cast<std::uint8_t>(std::clamp(next, 0, 255));
    return changed;
}

bool Slider(const SliderSpec& s, int mouseX, int mouseY, std::uint16_t& value) {
    bool changed = false;
    const int next = SliderPass(s, mouseX, mouseY, value, changed);
    value = static_cast<std::uint16_t>(std::clamp(next, 0, 65535));
    return changed;
}

void DrawStepButton(int x, int y, StepDirection direction) {
    MouseHiddenScope hidden;
    DrawFrame(x, y, x + 17, y + 13, kFrameColour);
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

bool StepButtonPressed(int x, int y, int mouseX, int mouseY) {
    return mouseX > x && mouseX < x + 17 && mouseY > y && mouseY < y + 13 && MouseAnyButton();
}

void StepButtonWait() {
    if (MouseButton(kRightButton)) {
        Delay(kStepRepeatMs);
        return;
    }
    WaitForButtonsUp();
}

void DrawTextToggle(int x, int y, const std::string& text, bool on, int onColour) {
    MouseHiddenScope hidden;
    DrawText(x, y, text, on ? onColour : 8);
}
