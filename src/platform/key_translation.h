// How a key press of the window becomes DOS-style key codes.
#pragma once

#include <SDL_keycode.h>

// The codes a key press queues: one code, or 0 and a scan code. Keys that
// type a character give none here: their characters come as text input.
struct TranslatedKey {
    int count = 0;
    int codes[2] = {0, 0};
};

TranslatedKey TranslateKey(SDL_Keycode key, Uint16 modifiers);

// A typed character (UTF-8 text input) as a code-page code, or -1 when the
// character has no code. Printable ASCII stays as it is.
int TranslateTypedCharacter(const char* utf8);
