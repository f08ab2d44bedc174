// The six-octave piano keyboard of the make-instrument screen: 72 keys, key
// 0 the lowest C (note 3), a left click selecting one key and a right click
// (or a right-button sweep) adding or removing keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pointer.h"

inline constexpr int kPianoKeys = 72;
inline constexpr int kNoPianoKey = 72;       // column 346 of the lower band names it
inline constexpr std::uint8_t kNoHeldKey = 255;

// The note number (A-0 = 0) of key k, and the key of a note.
inline constexpr int PianoKeyNote(int k) { return k + 3; }
inline constexpr int PianoKeyOfNote(int note) { return note - 3; }

struct PianoKeyboard {
    std::array<bool, kPianoKeys + 1> KeySelected{};  // index 72 is never set
    std::uint8_t HeldKey = kNoHeldKey;  // the key the held button last acted on

    int SelectedCount() const;
    // The selected keys in ascending order.
    std::vector<int> SelectedKeys() const;
};

bool IsBlackKey(int k);
// The number of white keys below the white key k (0..41).
int WhiteKeyOrdinal(int k);
// The white key with that ordinal (0..42; 42 gives 72, no key).
int WhiteKeyAt(int ordinal);
// The black key k spans columns BlackKeyOffset(k) + 8 .. + 12.
int BlackKeyOffset(int k);

// The key under the pointer inside the keyboard (10..346 x 405..454): a
// white key, 72 for the lower band's last column, or a black key in the
// upper band; nothing outside the keyboard and past the last black key.
std::optional<int> PianoKeyAt(int x, int y);

// Draws the whole keyboard with no key selected.
void DrawPianoKeyboard(PianoKeyboard& keyboard);
// Keys above 71 are ignored.
void SelectPianoKey(PianoKeyboard& keyboard, int k);
void DeselectPianoKey(PianoKeyboard& keyboard, int k);

// One pass of the keyboard: true when a key was acted on (the caller then
// reads HeldKey). A left button selects that key alone, the right button
// toggles it; a held button acts on each key once as it enters it.
bool PianoKeyboardClick(PianoKeyboard& keyboard, const PointerState& pointer);
