/*
 * Passes the screens' mouse calls on to the platform pointer and keeps one thing itself, a flag
 * telling whether the cursor is hidden. HideMouse and ShowMouse return at once when the flag
 * already agrees, so repeated calls don't add up.
 */
#include "ui/mouse.h"

#include <algorithm>

#include "platform/pointer.h"

namespace {
bool gMouseHidden = true;  // the cursor is hidden after a reset
}

void MouseReset() {
    // Set without the test HideMouse makes, so flag and cursor agree whatever the state was
    // before.
    gMouseHidden = true;
    SetPointerVisible(false);
    ConfinePointer(0, 0, 639, 479);
}

void SetMouseRatio(int horizontal, int vertical) {
    SetPointerRatio(std::max(horizontal, 1), std::max(vertical, 1));
}

bool MouseAnyButton() { return (ReadPointer().buttons & 7u) != 0; }
bool MouseButton(unsigned mask) { return (ReadPointer().buttons & mask) != 0; }
int MouseX() { return ReadPointer().x; }
int MouseY() { return ReadPointer().y; }

void HideMouse() {
    if (gMouseHidden) return;
    gMouseHidden = true;
    SetPointerVisible(false);
}

void ShowMouse() {
    if (!gMouseHidden) return;
    gMouseHidden = false;
    SetPointerVisible(true);
}

bool MouseHidden() { return gMouseHidden; }

void SetMouseWindow(int x1, int y1, int x2, int y2) { ConfinePointer(x1, y1, x2, y2); }
void SetMousePosition(int x, int y) { WarpPointer(x, y); }
