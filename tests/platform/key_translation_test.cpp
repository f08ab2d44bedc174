// Window keys to DOS-style codes.
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/key_translation.h"

// Each row gives a key, its modifiers, how many codes are expected and their values. A count of 0
// means the key yields nothing here, as with letters and space, whose characters come through
// TranslateTypedCharacter. Keypad 8 shows the modifier's part: without Num Lock it is the up
// arrow, 0 then 72, and with Num Lock it gives nothing.
TEST(KeyTranslation, KeysWithoutCharactersBecomeCodesOrZeroAndScanCode) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        int count, first, second;
    } cases[] = {
        {SDLK_ESCAPE, 0, 1, 27, 0},        {SDLK_RETURN, 0, 1, 13, 0},      {SDLK_KP_ENTER, 0, 1, 13, 0},
        {SDLK_BACKSPACE, 0, 1, 8, 0},      {SDLK_F1, 0, 2, 0, 59},          {SDLK_F10, 0, 2, 0, 68},
        {SDLK_UP, 0, 2, 0, 72},            {SDLK_LEFT, 0, 2, 0, 75},        {SDLK_RIGHT, 0, 2, 0, 77},
        {SDLK_DOWN, 0, 2, 0, 80},          {SDLK_INSERT, 0, 2, 0, 82},      {SDLK_DELETE, 0, 2, 0, 83},
        {SDLK_HOME, 0, 2, 0, 71},          {SDLK_END, 0, 2, 0, 79},         {SDLK_PAGEUP, 0, 2, 0, 73},
        {SDLK_PAGEDOWN, 0, 2, 0, 81},      {SDLK_KP_8, 0, 2, 0, 72},        {SDLK_KP_0, 0, 2, 0, 82},
        {SDLK_KP_8, KMOD_NUM, 0, 0, 0},    {SDLK_a, 0, 0, 0, 0},            {SDLK_a, KMOD_SHIFT, 0, 0, 0},
        {SDLK_SPACE, 0, 0, 0, 0},          {SDLK_LSHIFT, KMOD_LSHIFT, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TranslatedKey t = TranslateKey(c.key, c.mod);
        EXPECT_EQ(t.count, c.count) << "key " << c.key;
        // Codes are compared only as far as the count reaches, so the zeros that fill out the
        // shorter rows are not checked.
        if (t.count >= 1) {
            EXPECT_EQ(t.codes[0], c.first) << "key " << c.key;
        }
        if (t.count == 2) {
            EXPECT_EQ(t.codes[1], c.second) << "key " << c.key;
        }
    }
}

TEST(KeyTranslation, TypedCharactersArriveAsTyped) {
    EXPECT_EQ(TranslateTypedCharacter("a"), 'a');
    EXPECT_EQ(TranslateTypedCharacter("S"), 'S');
    EXPECT_EQ(TranslateTypedCharacter(" "), ' ');
    EXPECT_EQ(TranslateTypedCharacter("~"), '~');
    // Two UTF-8 bytes, C2 B0, form one character, which maps to its code page 437 value and not to
    // its Unicode number 176.
    EXPECT_EQ(TranslateTypedCharacter("\xC2\xB0"), 248);  // degree sign
    EXPECT_EQ(TranslateTypedCharacter("\xC3\xA9"), -1);   // no code for it
    // More than one character is refused as a whole; the first is not taken on its own.
    EXPECT_EQ(TranslateTypedCharacter("ab"), -1);
}
