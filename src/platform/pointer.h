// The pointer in framebuffer pixels, whatever the window's scaling.
#pragma once

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 2;
constexpr unsigned kMiddleButton = 4;

struct PointerState {
    int x = 0;
    int y = 0;
    unsigned buttons = 0;  // kLeftButton | kRightButton | kMiddleButton
};

inline bool AnyButton(const PointerState& p) { return (p.buttons & 7u) != 0; }
inline bool LeftButton(const PointerState& p) { return (p.buttons & kLeftButton) != 0; }
inline bool RightButton(const PointerState& p) { return (p.buttons & kRightButton) != 0; }

// Pumps the display's events, then reports the pointer, kept inside the
// confinement rectangle.
PointerState ReadPointer();

// The same without pumping (for the backends themselves).
PointerState PeekPointer();

// Moves the pointer (the window's pointer too, when there is one).
void WarpPointer(int x, int y);

// Keeps the reported pointer inside (x1, y1)-(x2, y2); corners in any order.
void ConfinePointer(int x1, int y1, int x2, int y2);

// Whether the arrow is drawn over the presented image.
void SetPointerVisible(bool visible);
bool PointerVisible();

// Mickeys per 8 pixels, horizontally and vertically (1..). Kept for the
// settings; a desktop pointer moves at the desktop's own speed.
void SetPointerRatio(int horizontal, int vertical);

// For the display backends: the pointer as the device reports it.
void FeedPointerPosition(int x, int y);
void FeedPointerButtons(unsigned buttons);
// All buttons up (a backend starting afresh).
void ClearPointerButtons();
// The pointer as at program start: centred, no button down, the whole screen
// its window, hidden, the default ratio (tests start from it).
void ResetPointer();
