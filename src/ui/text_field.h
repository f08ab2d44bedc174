// One line of text typed on the keyboard.
#pragma once

#include <string>

struct TextFieldKind {
    int maxLength;
    int colour;
    bool apostrophe;  // whether "'" may be typed
};

// The save and load fields: 48 characters in colour 14.
inline constexpr TextFieldKind kFileNameField{48, 14, true};
// The output-name field of the make-instrument screen: 32 characters in colour 11.
inline constexpr TextFieldKind kOutputNameField{32, 11, false};

// Whether the character may be typed into a field of that kind.
bool TextFieldAccepts(const TextFieldKind& kind, int code);

// Edits text in a field at (x, y): Backspace deletes, Enter accepts, Esc
// cancels. Returns the accepted text (at most maxLength characters of it), or
// "" when cancelled.
std::string TextField(int x, int y, const std::string& text, const TextFieldKind& kind = kFileNameField);
