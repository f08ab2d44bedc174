// The main loop of interactive mode, with the screens it calls passed in so
// that the order of its steps can be checked on its own.
#pragma once

#include <functional>

struct InteractiveScreens {
    std::function<int()> startScreen;                    // returns its code
    std::function<int()> editVoice;                      // edits CurrentVoice, returns the next code
    std::function<bool(int marked, int target)> combine;  // true: go on editing the target
    std::function<void(int code)> runScreen;             // the screens of codes 1000..1370
};

// Runs the start screen and the screens its codes name until the exit code.
void RunMainLoop(const InteractiveScreens& screens);

// The program's own screens.
InteractiveScreens ProgramScreens();

// Runs the screen of a code from 1000 to 1370; a code without a screen does nothing.
void RunScreenForCode(int code);
