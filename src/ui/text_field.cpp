/*
 * Runs a blocking one-line editor painted straight onto the screen. The text lives in a string,
 * and each change is drawn cell by cell instead of redrawing the field. The loop waits for a key,
 * handles the editing keys first and lets TextFieldAccepts judge the rest. Characters are added
 * and removed at the end only, so the cursor cell is always the text's length.
 */
#include "ui/text_field.h"

#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kCell = 8;

void DrawCell(int x, int y, int index, const std::string& s, int colour) {
    SetColor(colour);
    OutTextXY(x + kCell * index, y, s);
}

}  // namespace

bool TextFieldAccepts(const TextFieldKind& kind, int c) {
    if (c >= '0' && c <= '9') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    switch (c) {
        case ' ': case '!': case '$': case '-': case '.': case '/': case ':': case '\\': case '_':
            return true;
        case '\'':
            return kind.apostrophe;
        default:
            return false;
    }
}

std::string TextField(int x, int y, const std::string& start, const TextFieldKind& kind) {
    HideMouse();
    SetFillStyle(SolidFill, 0);
    // The box fits 48 characters plus the cursor after them: 49 cells of 8 pixels end at x + 391,
    // inside the frame's edge at x + 395.
    Bar(x - 8, y - 8, x + 399, y + 15);
    SetColor(9);
    Rectangle(x - 4, y - 4, x + 395, y + 11);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetWriteMode(CopyPut);

    std::string text = start.substr(0, static_cast<std::size_t>(kind.maxLength));
    for (std::size_t k = 0; k < text.size(); ++k) DrawCell(x, y, static_cast<int>(k), text.substr(k, 1), kind.colour);

    bool accepted = false;
    for (;;) {
        const int cursor = static_cast<int>(text.size());
        DrawCell(x, y, cursor, "_", kind.colour);
        const int key = ReadKey();
        Delay(10);
        if (key == kKeyBackspace) {
            if (!text.empty()) {
                // A glyph is erased by drawing it again in colour 0, so the last character has to
                // be painted over before pop_back loses it.
                DrawCell(x, y, cursor, "_", 0);
                DrawCell(x, y, cursor - 1, text.substr(text.size() - 1), 0);
                text.pop_back();
            }
            continue;
        }
        if (key == kKeyEnter) {
            accepted = true;
            break;
        }
        if (key == kKeyEsc) break;
        if (key == 0) {  // an extended key: its second code is not a character
            ReadKey();
            continue;
        }
        // A full field still obeys Backspace, Enter and Esc, which are handled above.
        if (cursor >= kind.maxLength || !TextFieldAccepts(kind, key)) continue;
        DrawCell(x, y, cursor, "_", 0);
        DrawCell(x, y, cursor, std::string(1, static_cast<char>(key)), kind.colour);
        text.push_back(static_cast<char>(key));
    }

    DrawCell(x, y, static_cast<int>(text.size()), "_", 0);
    SetColor(10);
    ShowMouse();
    // Enter on an empty field gives the same "" as Esc, so the caller cannot tell them apart.
    return accepted ? text : std::string();
}
