// The one loop every screen runs on. A screen is a small object with a full
// redraw and a poll pass; the runner owns the loop around them:
//
//     class ResonanceScreen : public PolledScreen {
//         void FullRedraw() override { ... }
//         PassResult Poll(const PassInput& in) override {
//             if (ExitButton(in.pointer, 20, 30, hot_)) return PassResult::Leave(0);
//             if (Slider(intensity_, in.pointer, value)) ...
//             if (in.key.Is('R')) ...
//             return PassResult::Stay();
//         }
//         int HelpTopic() const override { return 3; }
//     };
//     int code = RunScreen(screen);
//
// Each pass the runner reads the pointer and both buttons once and hands them
// to the screen (no control reads the mouse itself), reads at most one key,
// and handles F1 (help on the screen's topic, then a full redraw), Esc and
// Enter (OnEscape / OnEnter, both leaving with 0 unless the screen says
// otherwise) and close requests (OnClose, by default as Esc). A press that
// began before a full redraw is not shown to the screen: its buttons read as
// up until every button has been up once. A pass that finds no input and
// nothing to redraw waits for the next event instead of spinning.
//
// The runner also keeps the undo history (ui/undo_history.h): when a gesture
// has ended (no button down after a pass that acted) and the parameter set
// differs from the last snapshot, it takes one; Ctrl+Z and Ctrl+Y (or
// Ctrl+Shift+Z) restore a snapshot and redraw the screen, with "Undo",
// "Redo" or "Nothing to undo" shown for a moment in the title band.
#pragma once

#include <optional>

#include "platform/pointer.h"
#include "ui/screen_loop.h"

// What one pass of a screen sees.
struct PassInput {
    PointerState pointer;  // position and buttons, read once for the pass
    ScreenKey key;         // the key of this pass (none when key.None()); F1, Esc and Enter never reach Poll
};

// What a pass asks of the runner.
class PassResult {
public:
    static PassResult Stay() { return PassResult(Kind::Stay, 0); }
    // Draw the screen again in full (after a box, a sub-screen or the help).
    static PassResult Redraw() { return PassResult(Kind::Redraw, 0); }
    // Leave the screen; RunScreen returns the code.
    static PassResult Leave(int code) { return PassResult(Kind::Leave, code); }

    bool Stays() const { return kind_ == Kind::Stay; }
    bool Redraws() const { return kind_ == Kind::Redraw; }
    bool Leaves() const { return kind_ == Kind::Leave; }
    int Code() const { return code_; }

private:
    enum class Kind { Stay, Redraw, Leave };
    PassResult(Kind kind, int code) : kind_(kind), code_(code) {}
    Kind kind_;
    int code_;
};

class PolledScreen {
public:
    virtual ~PolledScreen() = default;
    // Draws the whole screen from the parameter set (the runner hides the
    // cursor before and shows it after).
    virtual void FullRedraw() = 0;
    // One pass: the controls in the screen's fixed order, then its keys.
    virtual PassResult Poll(const PassInput& input) = 0;
    // The help topic F1 opens; a negative topic leaves F1 to Poll.
    virtual int HelpTopic() const = 0;
    // Just before the help viewer opens (a screen stops its test tone).
    virtual void BeforeHelp() {}
    virtual PassResult OnEscape() { return PassResult::Leave(0); }
    virtual PassResult OnEnter() { return PassResult::Leave(0); }
    // The user asked the program to end (window closed, SIGTERM): by default
    // the screen leaves as on Esc; the flag stays set for the screens below.
    virtual PassResult OnClose() { return OnEscape(); }
    // Called once when the screen is left, whatever the way (stops a test
    // tone, hides the cursor, ...).
    virtual void OnLeave() {}
    // False when the parameter set no longer has what the screen shows (an
    // undo took away the voice it edits): the runner then leaves it with 0
    // instead of redrawing it.
    virtual bool StillValid() const { return true; }
};

// Runs the screen until a pass leaves it; returns the code it left with.
int RunScreen(PolledScreen& screen);


// Called after every pass of every screen, with whether a mouse button is
// still down (a gesture goes on, such as a drag). The program's live
// keyboard follows the parameter set through it. None until one is set.
void SetPassObserver(void (*observer)(bool gestureGoesOn));

// The help viewer F1 opens (installed by the program at start-up; until then
// F1 only redraws the screen). It empties the keyboard buffer afterwards.
void SetHelpViewer(void (*viewer)(int topic));
// Opens the installed help viewer on the topic, if there is one.
void OpenHelpTopic(int topic);
