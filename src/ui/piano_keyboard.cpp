/*
 * Draws the keys, finds the key under the pointer and turns clicks into changes of selection. A
 * click goes through PianoKeyAt to a key number, then to SelectPianoKey or DeselectPianoKey, which
 * set the flag and repaint that one key. DrawPianoKeyboard has to come first, since these repaints
 * cover only part of a key and count on the rest being there. HeldKey lasts from pass to pass, so
 * a held button doesn't act again on the same key.
 */
#include "ui/piano_keyboard.h"

#include <string>

#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {

constexpr std::array<bool, 12> kBlackPattern = {false, true, false, true, false, false,
                                                true, false, true, false, true, false};
constexpr std::array<int, 7> kWhiteInOctave = {0, 2, 4, 5, 7, 9, 11};  // C D E F G A B

constexpr int kLeft = 10, kRight = 346, kTop = 405, kBottom = 454;
constexpr int kBlackBottom = 434;

// What key k adds to the running sum of the black-key offset rule.
int OffsetStep(int k) {
    // Twice the sum is a black key's offset: key 0 adds 8 and key 1 takes off 4, so key 1 gets 2 *
    // 4 = 8 and is drawn from column 16. An octave adds 28, which is 56 pixels or seven white
    // keys.
    if (IsBlackKey(k)) return -4;
    const bool nextWhite = k + 1 < kPianoKeys && !IsBlackKey(k + 1);
    return nextWhite ? 4 : 8;
}

std::string WhiteLetter(int ordinal) { return std::string(1, static_cast<char>('A' + (ordinal + 2) % 7)); }

void DrawWhiteLetter(int ordinal, int colour) {
    SetTextStyle(SmallFont, HorizDir, 4);
    TextInColour(12 + 8 * ordinal, 442, WhiteLetter(ordinal), colour);
    TextInColour(12 + 8 * ordinal, 441, WhiteLetter(ordinal), colour);
}

void DrawKeyLook(int k, bool selected) {
    MouseHiddenScope hidden;
    if (IsBlackKey(k)) {
        const int x = BlackKeyOffset(k) + 8;
        if (selected) {
            // One row shorter at each end than the plain look, so a rim of colour 1 stays above
            // and below the highlight.
            FillBox(x, 407, x + 4, 433, 12);
        } else {
            FillBox(x, 406, x + 4, 434, 1);
        }
        return;
    }
    const int w = WhiteKeyOrdinal(k);
    // Stays below the black keys and between the dividing lines, so neither needs redrawing; the
    // letter is wiped and has to be written again.
    FillBox(8 * w + 11, 436, 8 * w + 17, 453, selected ? 4 : 15);
    DrawWhiteLetter(w, selected ? 15 : 8);
}

// The upper band hits the black key after the first key whose running sum
// reaches the column.
std::optional<int> BlackKeyAt(int x) {
    int e = 0;
    for (int i = 0; i + 1 < kPianoKeys; ++i) {
        e += OffsetStep(i);
        // Columns 10 to 24 give key 1 and 25 to 32 give key 3. A white key followed by another
        // white only brings the sum back to a height reached earlier, so the key returned is a
        // black one.
        if (2 * e >= x - 8) return i + 1;
    }
    return std::nullopt;
}

}  // namespace

int PianoKeyboard::SelectedCount() const {
    int n = 0;
    for (int k = 0; k < kPianoKeys; ++k) n += KeySelected[k] ? 1 : 0;
    return n;
}

std::vector<int> PianoKeyboard::SelectedKeys() const {
    std::vector<int> keys;
    for (int k = 0; k < kPianoKeys; ++k) {
        if (KeySelected[k]) keys.push_back(k);
    }
    return keys;
}

bool IsBlackKey(int k) { return k >= 0 && kBlackPattern[k % 12]; }

int WhiteKeyOrdinal(int k) {
    int w = 0;
    for (int i = 0; i < k; ++i) w += IsBlackKey(i) ? 0 : 1;
    return w;
}

int WhiteKeyAt(int ordinal) { return 12 * (ordinal / 7) + kWhiteInOctave[ordinal % 7]; }

int BlackKeyOffset(int k) {
    int e = 0;
    for (int i = 0; i <= k; ++i) e += OffsetStep(i);
    return 2 * e;
}

std::optional<int> PianoKeyAt(int x, int y) {
    if (x < kLeft || x > kRight || y < kTop || y > kBottom) return std::nullopt;
    if (y > kBlackBottom) return WhiteKeyAt((x - kLeft) / 8);
    return BlackKeyAt(x);
}

void DrawPianoKeyboard(PianoKeyboard& keyboard) {
    MouseHiddenScope hidden;
    keyboard.KeySelected.fill(false);
    FillBox(kLeft, kTop, kRight, kBottom, 15);
    SetTextStyle(SmallFont, HorizDir, 4);
    keyboard.HeldKey = kNoHeldKey;
    for (int p = 0; p <= 42; ++p) LineInColour(10 + 8 * p, 404, 10 + 8 * p, 454, 9);
    for (int p = 0; p <= 41; ++p) DrawWhiteLetter(p, 8);
    LineInColour(9, 403, 9, 454, 9);
    LineInColour(347, 403, 347, 454, 9);
    LineInColour(10, 454, 346, 454, 9);
    LineInColour(10, 455, 346, 455, 9);
    LineInColour(9, 403, 346, 403, 11);
    LineInColour(9, 404, 346, 404, 9);
    LineInColour(10, 405, 345, 405, 11);
    // The black keys come after the dividing lines because they must cover them: the key at
    // columns 16 to 20 hides the line at 18.
    for (int o = 0; o < 6; ++o) {
        for (const int x : {16, 24, 40, 48, 56}) FillBox(56 * o + x, 406, 56 * o + x + 4, 434, 1);
    }
    SetTextStyle(SmallFont, HorizDir, 4);
    for (int o = 0; o < 6; ++o) TextInColour(56 * o + 13, 390, " -- " + std::to_string(o + 1) + " -- ", 11);
}

void SelectPianoKey(PianoKeyboard& keyboard, int k) {
    if (k < 0 || k >= kPianoKeys) return;
    keyboard.KeySelected[k] = true;
    DrawKeyLook(k, true);
}

void DeselectPianoKey(PianoKeyboard& keyboard, int k) {
    if (k < 0 || k >= kPianoKeys) return;
    keyboard.KeySelected[k] = false;
    DrawKeyLook(k, false);
}

bool PianoKeyboardClick(PianoKeyboard& keyboard, const PointerState& p) {
    // HeldKey is left alone out here, so sliding off a key and back with the button down doesn't
    // toggle it again.
    if (p.x < kLeft || p.x > kRight || p.y < kTop || p.y > kBottom) return false;
    if (!AnyButton(p)) {
        keyboard.HeldKey = kNoHeldKey;
        return false;
    }
    const std::optional<int> hit = PianoKeyAt(p.x, p.y);
    if (!hit || *hit == keyboard.HeldKey) return false;
    const int k = *hit;
    keyboard.HeldKey = static_cast<std::uint8_t>(k);
    MouseHiddenScope hidden;
    if (LeftButton(p)) {
        // SelectedKeys returns a separate list, so flags can be cleared while it is walked. Key 72
        // also gets here: the selection is cleared and SelectPianoKey then ignores it.
        for (const int selected : keyboard.SelectedKeys()) DeselectPianoKey(keyboard, selected);
        SelectPianoKey(keyboard, k);
    } else if (keyboard.KeySelected[k]) {
        DeselectPianoKey(keyboard, k);
    } else {
        SelectPianoKey(keyboard, k);
    }
    return true;
}
