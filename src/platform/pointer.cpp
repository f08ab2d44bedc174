/*
 * Keeps one shared pointer record that the display backends feed and the program reads. Fed
 * positions are limited only to the frame, and the confinement rectangle is applied when they are
 * read, so a later, wider rectangle brings the fed position back. Warping is the exception: it
 * stores the confined point and passes it to the active display.
 */
#include "platform/pointer.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/framebuffer.h"

namespace {
struct PointerData {
    int x = kFrameWidth / 2;
    int y = kFrameHeight / 2;
    unsigned buttons = 0;
    int left = 0, top = 0, right = kFrameWidth - 1, bottom = kFrameHeight - 1;
    bool visible = false;
    int ratioH = 8, ratioV = 16;
};

PointerData& Data() {
    static PointerData data;
    return data;
}

int ClampX(int x) { return std::clamp(x, Data().left, Data().right); }
int ClampY(int y) { return std::clamp(y, Data().top, Data().bottom); }
}  // namespace

PointerState ReadPointer() {
    PumpEvents();
    return PeekPointer();
}

PointerState PeekPointer() {
    const PointerData& d = Data();
    return {ClampX(d.x), ClampY(d.y), d.buttons};
}

void WarpPointer(int x, int y) {
    Data().x = ClampX(x);
    Data().y = ClampY(y);
    ActiveDisplay().WarpPointer(Data().x, Data().y);
}

void ConfinePointer(int x1, int y1, int x2, int y2) {
    PointerData& d = Data();
    // Sorting the corners keeps left <= right and top <= bottom, which std::clamp needs in ClampX
    // and ClampY; x1 = 100 and x2 = -5 give 0 to 100.
    d.left = std::clamp(std::min(x1, x2), 0, kFrameWidth - 1);
    d.right = std::clamp(std::max(x1, x2), 0, kFrameWidth - 1);
    d.top = std::clamp(std::min(y1, y2), 0, kFrameHeight - 1);
    d.bottom = std::clamp(std::max(y1, y2), 0, kFrameHeight - 1);
}

void SetPointerVisible(bool visible) { Data().visible = visible; }
bool PointerVisible() { return Data().visible; }

void SetPointerRatio(int horizontal, int vertical) {
    Data().ratioH = std::max(horizontal, 1);
    Data().ratioV = std::max(vertical, 1);
}

void FeedPointerPosition(int x, int y) {
    Data().x = std::clamp(x, 0, kFrameWidth - 1);
    Data().y = std::clamp(y, 0, kFrameHeight - 1);
}

void FeedPointerButtons(unsigned buttons) { Data().buttons = buttons & 7u; }

void ClearPointerButtons() { Data().buttons = 0; }

void ResetPointer() { Data() = PointerData{}; }
