/*
 * Builds one push-button description from the toggle's position and label and hands it to both the
 * drawing and the click handling, so the two work from the same rectangle.
 */
#include "ui/preview_toggle.h"

namespace {

PushButtonSpec ButtonOf(const PreviewToggleSpec& t, bool playing) {
    PushButtonSpec b;
    b.id = t.id;
    const bool test = t.label == ToggleLabel::Test;
    b.text = test ? "Test" : "Preview";
    // The shorter word starts 10 pixels further right, to sit nearer the middle of the same frame.
    b.textX = t.x + (test ? 13 : 3);
    b.textY = t.y;
    b.colour = playing ? 10 : 2;
    b.x1 = t.x - 2;
    b.y1 = t.y;
    b.x2 = t.x + 51;
    b.y2 = t.y + 13;
    b.font = SmallFont;
    b.size = 4;
    return b;
}

}  // namespace

void DrawPreviewToggle(const PreviewToggleSpec& toggle, bool playing) {
    DrawPushButton(ButtonOf(toggle, playing));
}

void DrawPreviewToggleLabel(const PreviewToggleSpec& toggle, bool playing) {
    const PushButtonSpec b = ButtonOf(toggle, playing);
    MouseHiddenScope hidden;
    SetTextStyle(b.font, HorizDir, b.size);
    const int saved = GetColor();
    SetColor(b.colour);
    // Text, font and place are those of the first drawing, so the new colour covers the old
    // letters and nothing needs erasing.
    OutTextXY(b.textX, b.textY, b.text);
    SetColor(saved);
}

bool PreviewToggle(const PreviewToggleSpec& toggle, const PointerState& pointer, HotControl& hot) {
    return PushButton(ButtonOf(toggle, false), pointer, hot);
}
