// TextField: accepted and cancelled texts, the length limits, the allowed
// characters per field, Backspace and extended keys, and what it draws.
#include <gtest/gtest.h>

#include <string>

#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "screen_probe.h"
#include "ui/drawing.h"
#include "ui/mouse.h"
#include "ui/text_field.h"

namespace {

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        MouseReset();
        FreshScreen();
    }
};

std::string Type(const Script& keys, const std::string& start = "",
                 const TextFieldKind& kind = kFileNameField) {
    ScriptedDisplay run(keys);
    return TextField(120, 50, start, kind);
}

}  // namespace

TEST_F(TextFieldTest, EnterAcceptsAndEscCancels) {
    EXPECT_EQ(Type(Script().Key(kKeyEnter)), "");
    EXPECT_EQ(Type(Script().Key(kKeyEnter), "choir"), "choir");
    EXPECT_EQ(Type(Script().Text("s_4").Key(kKeyEnter), "choir"), "choirs_4");
    EXPECT_EQ(Type(Script().Text("abc").Key(kKeyEsc), "choir"), "");
}

TEST_F(TextFieldTest, LengthLimitPerField) {
    const std::string fifty(50, 'x');
    EXPECT_EQ(Type(Script().Text(fifty).Key(kKeyEnter)), std::string(48, 'x'));
    EXPECT_EQ(Type(Script().Text(fifty).Key(kKeyEnter), "", kOutputNameField), std::string(32, 'x'));
    // Backspace still works on a full field.
    EXPECT_EQ(Type(Script().Text(fifty).Key(kKeyBackspace).Text("yz").Key(kKeyEnter)),
              std::string(47, 'x') + "y");
}

TEST_F(TextFieldTest, OnlyTheAllowedCharactersAreTaken) {
    const std::string allowed = " !$'-./0123456789:ABCXYZ\\_abcxyz";
    EXPECT_EQ(Type(Script().Text(allowed).Key(kKeyEnter)), allowed);
    EXPECT_EQ(Type(Script().Text("a*b?c\"d<e>f|g+h,i;j").Key(kKeyEnter)), "abcdefghij");
    EXPECT_EQ(Type(Script().Text("it's").Key(kKeyEnter), "", kOutputNameField), "its");
    EXPECT_EQ(Type(Script().Key(0xE9).Key(kKeyTab).Key(kKeyEnter)), "");
}

TEST_F(TextFieldTest, BackspaceAndExtendedKeys) {
    EXPECT_EQ(Type(Script().Key(kKeyBackspace).Key(kKeyBackspace).Text("ab").Key(kKeyEnter)), "ab");
    EXPECT_EQ(Type(Script().Key(kKeyBackspace).Key(kKeyBackspace).Key(kKeyEnter), "abc"), "a");
    // The second code of an extended key (72 is also 'H') is never typed.
    EXPECT_EQ(Type(Script().ExtendedKey(72).ExtendedKey(75).ExtendedKey(59).Text("b").Key(kKeyEnter)), "b");
}

TEST_F(TextFieldTest, DrawsBoxTextAndCursorAndErasesWhatIsDeleted) {
    ScriptedDisplay run(Script().Text("ab").WaitPasses(10).Call([] {
        // "ab" then the cursor in the third cell, all in colour 14.
        EXPECT_TRUE(AllInkIs(120, 50, 160, 57, 14));
        EXPECT_FALSE(InkIn(120, 50, 127, 57).Empty());
        EXPECT_FALSE(InkIn(128, 50, 135, 57).Empty());
        EXPECT_FALSE(InkIn(136, 57, 143, 57).Empty());
    }).Key(kKeyBackspace).WaitPasses(10).Call([] {
        EXPECT_TRUE(InkIn(136, 50, 143, 57).Empty());
        EXPECT_TRUE(InkIn(128, 50, 135, 56).Empty());  // only the cursor is left in b's cell
        EXPECT_FALSE(InkIn(128, 57, 135, 57).Empty());
    }).Key(kKeyEnter));
    EXPECT_EQ(TextField(120, 50, "", kFileNameField), "a");
    EXPECT_EQ(GetPixel(116, 46), 9);   // frame (x - 4, y - 4)
    EXPECT_EQ(GetPixel(515, 61), 9);   // (x + 395, y + 11)
    EXPECT_EQ(GetPixel(112, 42), 0);   // inside the black bar
    EXPECT_TRUE(InkIn(128, 50, 135, 57).Empty());  // the cursor is erased at the end
    EXPECT_EQ(GetColor(), 10);
}
