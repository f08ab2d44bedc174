// The controls every screen builds from. A screen draws itself once and
// then, on every pass of its loop, offers the pass's pointer (read once by
// the screen runner) to each control in a fixed order; a control draws its
// own feedback and reports whether it fired:
//
//     if (PushButton(kSave, in.pointer, hot)) { ... }
//
// No control reads the mouse itself, except to wait for a release. Nothing
// is kept between passes except the screen's own HotControl.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/pointer.h"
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

struct ButtonBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// When a button fires: once the buttons pressed over it are released (the
// usual push button), or on every pass with a button down over it (buttons
// that act while held, and the message box's answers).
enum class ButtonFires { OnRelease, WhileDown };

// The push-button protocol shared by every button of every screen: the
// HotControl rules, the highlight while the pointer is over the hit area,
// and the firing rule. By default the highlight is the frame and the outer
// rectangle one pixel larger in colour 4, the normal look the frame in
// colour 9 and the outer rectangle in 0; a button with a look of its own
// draws it with drawLook(hot).
struct ButtonArea {
    int id = 0;
    ButtonBox hit;
    ButtonBox frame;
    ButtonBox outer;
    int hotColour = 4;
    std::function<void(bool hot)> drawLook;
};
bool ButtonProtocol(const ButtonArea& area, const PointerState& pointer, HotControl& hot,
                    ButtonFires fires = ButtonFires::OnRelease);

// The text in its colour and the frame in colour 9.
void DrawPushButton(const PushButtonSpec& button);
// Highlights the button while the pointer is over it and returns true once
// the mouse buttons pressed over it are released (wherever the pointer is
// then), or with WhileDown on every pass with a button down over it.
bool PushButton(const PushButtonSpec& button, const PointerState& pointer, HotControl& hot,
                ButtonFires fires = ButtonFires::OnRelease);

// "Exit" with its frame, at (x, y) (most screens put it at (20, 30)).
void DrawExitButton(int x, int y);
// The push-button protocol for the Exit button (id 100).
bool ExitButton(const PointerState& pointer, int x, int y, HotControl& hot);

// The title band of a global-effect screen as an on/off switch. Highlights the
// band while the pointer is in it (hot is the screen's own flag) and returns
// true while the pointer is in the band with a mouse button down.
bool TitleBarToggle(const PointerState& pointer, bool& hot);
// "(on)" in colour 14 or "(off)" in colour 3 at (x, 8) in the default font,
// erasing the other word first.
void DrawOnOffWord(int x, bool on);

// A slider: a track from (x0, y) to (x0 + width, y) (or, vertical, from
// (x, y0) to (x, y0 + width)), a thumb 3 pixels wide, and an area that
// accepts the mouse. valueAt turns a pixel offset 0..width into the stored
// value (rounded); offsetOf turns a value back into the offset where a full
// redraw puts the thumb, and where a change erases the old one.
struct SliderSpec {
    bool vertical = false;     // offsets then run down the column x0 from y
    int x0 = 0;
    int width = 0;
    int y = 0;
    int top = 0, bottom = 0;   // rows that accept the mouse
    int left = 0, right = 0;   // columns that accept the mouse
    std::optional<int> defaultOffset;  // where a right click puts the thumb; none: the right button drags too
    bool centreTick = false;   // signed sliders mark their centre
    int centreTickHalf = 3;    // the tick runs this many pixels to either side of the track
    int thumbHalfHeight = 5;   // 11 rows high
    bool outlineThumb = false; // the thumb as a 3-pixel-wide rectangle outline instead of a bar
    int onColour = 10;         // thumb colour
    int offColour = 2;         // thumb colour when the value is 0 (off)
    std::function<int(int offset)> valueAt;
    std::function<int(int value)> offsetOf;
};

// A slider whose value runs linearly from low (offset 0) to high (offset width).
SliderSpec LinearSlider(int x0, int width, int y, int low, int high, int defaultValue);

// The track and the thumb at the value's offset.
void DrawSlider(const SliderSpec& slider, int value);
// The track alone (with its centre tick).
void DrawSliderTrack(const SliderSpec& slider);
// The thumb at a pixel offset in a colour (0 erases it).
void DrawSliderThumb(const SliderSpec& slider, int offset, int colour);

// What one pass of a slider did: whether the value changed, and the value
// it had before (for erasing the old readout).
struct SliderChange {
    bool changed = false;
    int previous = 0;
    explicit operator bool() const { return changed; }
};
// Follows the pointer while a button is down in the accepting area (the right
// button snaps to the default). When the value changes, the old thumb is
// erased in colour 0, the track redrawn, the new thumb drawn at the pointer's
// offset and the value stored: the caller then refreshes its readout.
SliderChange Slider(const SliderSpec& slider, const PointerState& pointer, int& value);
SliderChange Slider(const SliderSpec& slider, const PointerState& pointer, std::uint8_t& value);
SliderChange Slider(const SliderSpec& slider, const PointerState& pointer, std::uint16_t& value);
SliderChange Slider(const SliderSpec& slider, const PointerState& pointer, std::int8_t& value);
SliderChange Slider(const SliderSpec& slider, const PointerState& pointer, std::int16_t& value);

// An 18x14 framed box at (x, y) with an arrow; its hit area is the interior.
enum class StepDirection { Down, Up };
void DrawStepButton(int x, int y, StepDirection direction);
// True when a mouse button is down inside the box: the caller makes one step,
// redraws, then calls StepButtonWait.
bool StepButtonPressed(int x, int y, const PointerState& pointer);
// With the right button down waits 125 ms, so holding it repeats eight steps
// a second; otherwise waits until the buttons are released (one step a click).
void StepButtonWait();

// A word whose colour shows a setting: onColour when on, 8 when off, in the
// current text style.
void DrawTextToggle(int x, int y, const std::string& text, bool on, int onColour);
