// The mouse as the screens use it: position and buttons in screen pixels,
// an arrow cursor that the program hides around its drawing, a confinement
// rectangle and a speed ratio.
#pragma once

// Starts the mouse afresh: cursor hidden, confined to the screen. The pointer
// stays where the desktop has it.
void MouseReset();
// Mickeys per 8 pixels; 0 counts as 1.
void SetMouseRatio(int horizontal, int vertical);
// True when any of the three buttons is down.
bool MouseAnyButton();
// True when a button of the mask is down (1 left, 2 right, 4 middle).
bool MouseButton(unsigned mask);
int MouseX();
int MouseY();
// Hide and show do not nest: one ShowMouse undoes any number of HideMouse.
void HideMouse();
void ShowMouse();
bool MouseHidden();
// Confines the cursor to (x1, y1)-(x2, y2).
void SetMouseWindow(int x1, int y1, int x2, int y2);
void SetMousePosition(int x, int y);
