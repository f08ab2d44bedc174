/*
 * Turns key presses and typed text into key codes by two separate routes. TranslateKey handles
 * control and navigation keys and the undo and redo shortcuts; for the rest it returns a count of
 * 0, leaving them to text input and TranslateTypedCharacter. That split keeps one press from
 * giving its character twice.
 */
#include "platform/key_translation.h"

#include "platform/key_codes.h"

namespace {
TranslatedKey Plain(int code) { return {1, {code, 0}}; }
TranslatedKey Extended(int scan) { return {2, {0, scan}}; }

// The keypad's navigation keys, used when Num Lock is off.
TranslatedKey KeypadNavigation(SDL_Keycode key) {
    // SDL reports the same keypad codes whatever the state of Num Lock, so the caller has to check
    // it first.
    switch (key) {
        case SDLK_KP_7: return Extended(kScanHome);
        case SDLK_KP_8: return Extended(kScanUp);
        case SDLK_KP_9: return Extended(kScanPageUp);
        case SDLK_KP_4: return Extended(kScanLeft);
        case SDLK_KP_6: return Extended(kScanRight);
        case SDLK_KP_1: return Extended(kScanEnd);
        case SDLK_KP_2: return Extended(kScanDown);
        case SDLK_KP_3: return Extended(kScanPageDown);
        case SDLK_KP_0: return Extended(kScanInsert);
        case SDLK_KP_PERIOD: return Extended(kScanDelete);
        default: return {};
    }
}
}  // namespace

TranslatedKey TranslateKey(SDL_Keycode key, Uint16 modifiers) {
    // Works because SDL numbers F1 to F10 in a row, as the scan codes are: F3 gives 59 + 2 = 61,
    // returned as 0, 61. F11 and F12 do not continue these scan codes and have their own cases
    // below.
    if (key >= SDLK_F1 && key <= SDLK_F10) return Extended(kScanF1 + static_cast<int>(key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE: return Plain(kKeyEsc);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Plain(kKeyEnter);
        case SDLK_BACKSPACE: return Plain(kKeyBackspace);
        case SDLK_TAB: return Plain(kKeyTab);
        case SDLK_UP: return Extended(kScanUp);
        case SDLK_DOWN: return Extended(kScanDown);
        case SDLK_LEFT: return Extended(kScanLeft);
        case SDLK_RIGHT: return Extended(kScanRight);
        case SDLK_HOME: return Extended(kScanHome);
        case SDLK_END: return Extended(kScanEnd);
        case SDLK_PAGEUP: return Extended(kScanPageUp);
        case SDLK_PAGEDOWN: return Extended(kScanPageDown);
        case SDLK_INSERT: return Extended(kScanInsert);
        case SDLK_DELETE: return Extended(kScanDelete);
        case SDLK_F11: return Extended(kScanF11);
        case SDLK_F12: return Extended(kScanF12);
        default: break;
    }
    // Undo and redo: the control codes of Z and Y (Shift+Ctrl+Z redoes too).
    if ((modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0) {
        if (key == SDLK_z) return Plain((modifiers & KMOD_SHIFT) != 0 ? kKeyCtrlY : kKeyCtrlZ);
        if (key == SDLK_y) return Plain(kKeyCtrlY);
    }
    // With Num Lock on, keypad digits fall through to the empty result and arrive as text.
    if ((modifiers & KMOD_NUM) == 0) return KeypadNavigation(key);
    return {};
}

int TranslateTypedCharacter(const char* utf8) {
    const auto first = static_cast<unsigned char>(utf8[0]);
    // One character only: "A" gives 65, while "AB" fails here and ends as -1.
    if (first >= 32 && first < 127 && utf8[1] == '\0') return first;
    // The few non-ASCII characters the screens draw.
    const auto second = static_cast<unsigned char>(utf8[1]);
    if (first == 0xC2 && second == 0xB0 && utf8[2] == '\0') return 248;  // degree sign
    return -1;
}
