/*
 * Turns the text of a key list into ascending, distinct note numbers, or into one error line and
 * no notes. ParseKeyList cuts the text at commas and hands each item to AddItem, which appends one
 * note or a whole range. KeyNote and Step report a failure by filling list.error and returning 0,
 * a value no accepted note or step has.
 */
#include "shell/key_list.h"

#include <algorithm>
#include <charconv>

#include "shell/command_line.h"

namespace {

// Separators at an end or side by side give empty parts: "C-4," becomes "C-4" and "", and
// ParseKeyList refuses the empty one.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// One note of the list; 0 with an error when it is not a note of the keyboard.
int KeyNote(const std::string& text, KeyList& list) {
    std::uint8_t flats = 2;  // neither value: tells whether an accidental set it
    const int note = ParseNote(text, flats);
    if (flats != 2) list.useFlats = flats;
    // The grammar reads a letter, an optional accidental and the octave; a
    // note in a list has nothing after them.
    const bool accidental = text.size() > 1 && (text[1] == '#' || text[1] == 'b' || text[1] == '-');
    if (note == 0 || text.size() != (accidental ? 3u : 2u)) {
        list.error = "\"" + text + "\" is not a note (such as C-4, Ab3 or C#5)";
        return 0;
    }
    if (note < kLowestKeyNote || note > kHighestKeyNote) {
        list.error = "\"" + text + "\" is outside the keyboard (C-1 to B-6)";
        return 0;
    }
    return note;
}

// A step of semitones, 1 or more.
int Step(const std::string& text, KeyList& list) {
    int step = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), step);
    // from_chars stops at the first character it cannot use, so the end is compared too; otherwise
    // "3x" would pass as 3.
    if (ec != std::errc() || end != text.data() + text.size() || step < 1) {
        list.error = "\"" + text + "\" is not a step of 1 or more semitones";
        return 0;
    }
    return step;
}

// One item: a note, LOW..HIGH or LOW..HIGH/STEP.
void AddItem(const std::string& item, KeyList& list) {
    const std::size_t dots = item.find("..");
    if (dots == std::string::npos) {
        if (const int note = KeyNote(item, list)) list.notes.push_back(note);
        return;
    }
    std::string high = item.substr(dots + 2);
    int step = 1;
    // The step is cut off before the upper note is read, because KeyNote takes nothing after the
    // octave: "C-6/3" becomes step 3 and "C-6".
    if (const std::size_t slash = high.find('/'); slash != std::string::npos) {
        step = Step(high.substr(slash + 1), list);
        high.resize(slash);
        if (step == 0) return;
    }
    const int lowNote = KeyNote(item.substr(0, dots), list);
    if (lowNote == 0) return;
    const int highNote = KeyNote(high, list);
    if (highNote == 0) return;
    if (highNote < lowNote) {
        list.error = "the range \"" + item + "\" runs downwards";
        return;
    }
    for (int n = lowNote; n <= highNote; n += step) list.notes.push_back(n);
}

}  // namespace

KeyList ParseKeyList(const std::string& text) {
    KeyList list;
    if (text.empty()) {
        list.error = "the list of keys is empty";
        return list;
    }
    for (const std::string& item : Split(text, ',')) {
        if (item.empty()) {
            list.error = "the list of keys \"" + text + "\" has an empty item";
        } else {
            AddItem(item, list);
        }
        if (!list.error.empty()) {
            // Items before the bad one may have added notes already; they are dropped.
            list.notes.clear();
            return list;
        }
    }
    // Items may overlap or come in any order, and unique removes only neighbours, so the sort has
    // to come first: 41, 39, 39 becomes 39, 41.
    std::sort(list.notes.begin(), list.notes.end());
    list.notes.erase(std::unique(list.notes.begin(), list.notes.end()), list.notes.end());
    return list;
}
