// The live keyboard of the interactive program: MIDI notes play the
// instrument as it stands on screen. After every pass of a screen the
// parameter set and the build settings are compared with the state the
// player has; a change reaches it at once when no button is down, and while
// a gesture goes on (a drag) at most every 30 ms, the last state always
// when the gesture ends. A new sampling rate on the setup screen renders the
// keys anew at that rate.
#pragma once

#include <memory>

#include "shell/options.h"

class LiveKeyboard;

class LiveSession {
public:
    // Opens MIDI and the sound output the options ask for; without MIDI (or
    // with --midi-in none) nothing is opened and the program runs as before
    // (one line on stderr at most). Installs itself as the runner's pass
    // observer.
    explicit LiveSession(const Options& options);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    bool Active() const;
    // One look at the parameter set (the pass observer calls it).
    void AfterPass(bool gestureGoesOn);
    // For tests: the keyboard, null when none opened.
    LiveKeyboard* Keyboard();

    // The same session over a keyboard made elsewhere (tests).
    explicit LiveSession(std::unique_ptr<LiveKeyboard> keyboard);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
