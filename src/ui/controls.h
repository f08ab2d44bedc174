// The controls every screen builds from. A screen draws itself once and
// then, on every pass of its loop, offers the pointer to each control in a
// fixed order; a control draws its own feedback and reports whether it fired:
//
//     if (PushButton(kSave, x, y, hot)) { ... }
//
// Nothing is kept between passes except the screen's own HotControl.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/graphics.h"

// Which push button of a screen is highlighted: 0 none, a button's id that
// button, 255 every button disabled, 255 - id only that button disabled.
// One per screen, reset on every full redraw.
struct HotControl {
    std::uint8_t value = 0;

    void Reset() { value = 0; }
    void DisableAll() { value = 255; }
    void DisableOnly(int id) { value = static_cast<std::uint8_t>(255 - id); }
};

inline constexpr int kExitButtonId = 100;

// Hides the cursor for a drawing sequence and shows it again afterwards when
// it was visible before.
class MouseHiddenScope {
public:
    MouseHiddenScope();
    ~MouseHiddenScope();
    MouseHiddenScope(const MouseHiddenScope&) = delete;
    MouseHiddenScope& operator=(const MouseHiddenScope&) = delete;

private:
    bool wasVisible_;
};

// Waits until every mouse button is up (or the user asks the program to end).
void WaitForButtonsUp();

// A framed button with a text. Its hit area is the frame, edges included.
struct PushButtonSpec {
    int id = 0;
    std::string text;
    int textX = 0, textY = 0;
    int colour = 11;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int font = SmallFont;
    int size = 4;
    bool bold = false;  // drawn twice, the second time one row lower
};

// The text in its colour and the frame in colour 9.
void DrawPushButton(const PushButtonSpec& button);
// Highlights the button while the pointer is over it and returns true once
// the mouse buttons pressed over it are released (wherever the pointer is then).
bool PushButton(const PushButtonSpec& button, int mouseX, int mouseY, HotControl& hot);

// "Exit" with its frame, at (x, y) (every screen puts it at (20, 30)).
void DrawExitButton(int x, int y);
// The push-button protocol for the Exit button (id 100).
bool ExitButton(int mouseX, int mouseY, int x, int y, HotControl& hot);

// The title band of a global-effect screen as an on/off switch. Highlights the
// band while the pointer is in it (hot is the screen's own flag) and returns
// true while the pointer is in the band with a mouse button down.
bool TitleBarToggle(int mouseY, bool& hot);
// "(on)" in colour 14 or "(off)" in colour 3 at (x, 8) in the default font,
// erasing the other word first.
void DrawOnOffWord(int x, bool on);

// A horizontal slider: a track from (x0, y) to (x0 + width, y), a thumb
// 3 pixels wide, and a band of rows that accepts the mouse. valueAt turns a
// pixel offset 0..width into the stored value (rounded); offsetOf turns a
// value back into the offset where a full redraw puts the thumb.
struct SliderSpec {
    int x0 = 0;
    int width = 0;
    int y = 0;
    int top = 0, bottom = 0;   // rows that accept the mouse
    int left = 0, right = 0;   // columns that accept the mouse
    int defaultOffset = 0;     // where a right click puts the thumb
    bool centreTick = false;   // signed sliders mark their centre
    int thumbHalfHeight = 5;   // 11 rows high
    int offColour = 2;         // thumb colour when the value is 0 (off)
    std::function<int(int offset)> valueAt;
    std::function<int(int value)> offsetOf;
};

// A slider whose value runs linearly from low (offset 0) to high (offset width).
SliderSpec LinearSlider(int x0, int width, int y, int low, int high, int defaultValue);

// The track and the thumb at the value's offset.
void DrawSlider(const SliderSpec& slider, int value);
// Follows the pointer while a button is down in the accepting area (the right
// button snaps to the default). When the value changes the thumb is redrawn at
// the pointer's column, the value stored, and true returned: the caller then
// refreshes its readout.
bool Slider(const SliderSpec& slider, int mouseX, int mouseY, int& value);
bool Slider(const SliderSpec& slider, int mouseX, int mouseY, std::uint8_t& value);
bool Slider(const SliderSpec& slider, int mouseX, int mouseY, std::uint16_t& value);

// An 18x14 framed box at (x, y) with an arrow; its hit area is the interior.
enum class StepDirection { Down, Up };
void DrawStepButton(int x, int y, StepDirection direction);
// True when a mouse button is down inside the box: the caller makes one step,
// redraws, then calls StepButtonWait.
bool StepButtonPressed(int x, int y, int mouseX, int mouseY);
// With the right button down waits 125 ms, so holding it repeats eight steps
// a second; otherwise waits until the buttons are released (one step a click).
void StepButtonWait();

// A word whose colour shows a setting: onColour when on, 8 when off, in the
// current text style.
void DrawTextToggle(int x, int y, const std::string& text, bool on, int onColour);
