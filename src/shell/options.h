// Options of the command line ("--help", "--jobs 4", ...), taken out of the
// arguments before the positional grammar sees them.
#pragma once

#include <string>
#include <vector>

#include "shell/key_list.h"

inline constexpr int kDefaultAudioBuffer = 256;
inline constexpr int kLivePolyphony = 32;

struct Options {
    bool help = false;
    bool version = false;
    bool quiet = false;      // no closing screen and no progress line
    int jobs = 0;            // builds at once; 0: one per usable core
    bool keysGiven = false;
    KeyList keys;            // --keys: one file per note
    bool sfz = false;
    bool sf2 = false;
    // The live keyboard.
    bool play = false;           // --play FILE: no window, plays MIDI notes
    bool jack = false;           // sound to JACK and MIDI from JACK
    std::string midiIn;          // --midi-in: "" every source, "none" no MIDI
    int audioBuffer = kDefaultAudioBuffer;  // the output's buffer in frames
    int polyphony = kLivePolyphony;      // notes sounding at once
};

struct ParsedArguments {
    Options options;
    // The remaining arguments, the program's name first, as argv for the
    // positional grammar.
    std::vector<std::string> positional;
    std::string error;  // one line naming what is wrong; "" when the options are good
};

// Options may stand anywhere; "--" ends them. Anything else beginning with
// "--" is an unknown option.
ParsedArguments ParseOptions(int argc, const char* const* argv);

// The options that need an output (a file or wildcard render) or several
// keys, checked against what the positional grammar chose.
std::string CheckOptionsForRendering(const Options& options, bool renders);

// The live keyboard's options belong to --play and the interactive program;
// "" when they fit what the command line asks for, else the error line.
std::string CheckLiveOptions(const Options& options, bool renders);
