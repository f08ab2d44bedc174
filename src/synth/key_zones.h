// How a multisample maps the keys it was rendered at across a sampler's
// keyboard: each rendered key plays from halfway to the key below it to
// halfway to the key above, the lowest down to the bottom and the highest up
// to the top of the MIDI range.
#pragma once

#include <string>
#include <vector>

// One rendered key: its note (the program's numbering, A-0 = 0) and the file
// it was rendered into.
struct RenderedKey {
    int note = 0;
    std::string file;
};

struct KeyZone {
    int rootKey = 0;  // MIDI note number of the rendered note (note + 21)
    int lowKey = 0;   // MIDI key range it plays
    int highKey = 0;
};

inline constexpr int kMidiNoteOfNoteZero = 21;

inline int MidiNote(int note) { return note + kMidiNoteOfNoteZero; }

// The zones of the keys in ascending order of note (keys must be ascending
// and distinct).
std::vector<KeyZone> KeyZones(const std::vector<RenderedKey>& keys);
