// The scripted display of tests: input comes from a script of pointer moves,
// button presses and releases, keys and close requests, each at a given
// polling pass or virtual time; the clock is virtual; nothing is shown.
//
//     ScriptedDisplay run(Script().MoveTo(25, 33).Press().WaitPasses(2).Release());
//     RunSomeScreen();             // returns once it has seen the click
//     EXPECT_TRUE(run.Finished());
//
// A screen that keeps polling after the script's last step gets a bounded
// number of further passes, then ScriptExhausted is thrown out of the
// pumping call, so the test fails instead of hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display.h"

class ScriptExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Script {
public:
    Script& MoveTo(int x, int y);
    Script& Press(unsigned buttons = 1);  // buttons held from now on (kLeftButton, ...)
    Script& Release();                    // all buttons up
    // Move, press, and release kClickPasses passes later. A pass is one
    // pumping call (one pointer or keyboard read, or one delay); a screen's
    // loop makes several of them per round.
    static constexpr int kClickPasses = 8;
    Script& Click(int x, int y, unsigned buttons = 1);
    Script& Key(int code);
    Script& ExtendedKey(int scanCode);
    Script& Text(const std::string& text);  // one key per character
    Script& Close();                        // as the window's close button
    // The steps after this wait until n more polling passes have been made.
    Script& WaitPasses(int n);
    // The steps after this wait until the virtual clock has moved ms on.
    Script& WaitMs(int ms);
    // Runs a check (or anything else) at this point of the script.
    Script& Call(std::function<void()> action);

    struct Step {
        enum class Kind { Move, Press, Release, Key, Close, WaitPasses, WaitMs, Call } kind;
        int a = 0;
        int b = 0;
        std::function<void()> action;
    };
    const std::vector<Step>& Steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

// Installs the scripted backend for its lifetime and restores the previous
// backend afterwards. Also clears the keyboard queue, the pointer and any
// close request on both ends.
class ScriptedDisplay {
public:
    explicit ScriptedDisplay(Script script, int passesAfterEnd = 5000);
    ~ScriptedDisplay();
    ScriptedDisplay(const ScriptedDisplay&) = delete;
    ScriptedDisplay& operator=(const ScriptedDisplay&) = delete;

    // Every step of the script has been applied.
    bool Finished() const;
    // Polling passes made so far (each pump and each delay counts one).
    long Passes() const;

    class Backend;

private:
    Backend* backend_;
    std::unique_ptr<DisplayBackend> previous_;
};
