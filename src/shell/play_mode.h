// "kavrilon --play FILE.kvx [-smprate]": no window; the instrument played
// from MIDI until a signal ends it, reloaded whenever its file changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/options.h"

struct PlayArguments {
    std::string file;
    std::optional<int> rateIndex;  // the rate argument, 1..10
    std::string error;             // "" when the arguments are good
};

// The positional arguments after the program's name: the file and an
// optional rate (-1 .. -:, or with '/').
PlayArguments ReadPlayArguments(const std::vector<std::string>& positional);

// Runs the play mode; the exit status (0 after Ctrl-C, SIGTERM or SIGHUP;
// 1 when no sound output opens).
int RunPlayMode(const Options& options, const PlayArguments& arguments);
