// The list of notes of "--keys": notes by the command-line note grammar,
// comma-separated, with ranges LOW..HIGH and an optional step LOW..HIGH/STEP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The notes the piano keyboard has: key k is note k + 3, keys 0 to 71.
inline constexpr int kLowestKeyNote = 3;
inline constexpr int kHighestKeyNote = 74;

struct KeyList {
    std::vector<int> notes;            // ascending, each once
    std::optional<std::uint8_t> useFlats;  // set by the last accidental written
    std::string error;                 // what is wrong with the list; "" when it is good
};

KeyList ParseKeyList(const std::string& text);

// The key number of a note (note - 3), as multi-key builds name their files.
inline int KeyNumber(int note) { return note - kLowestKeyNote; }
