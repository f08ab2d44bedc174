/*
 * Paints a question with its two answers, then polls the keyboard and mouse until one of them
 * decides. Painting ends by showing the cursor, which the user needs to point with. The button
 * rectangles are written out in both the painting and the loop, so they must be moved together.
 */
#include "ui/message_box.h"

#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// Stands for no key in this pass; 0 can't serve, because ReadKey gives 0 to announce an extended
// key.
constexpr int kNoKey = 255;

constexpr int kOk = 1;
constexpr int kCancel = 2;

// The two answers: the push-button protocol acting on a press, with the
// highlight in colour 12.
ButtonArea Answer(int id, int x1, int y1, int x2, int y2) {
    const ButtonBox frame{x1, y1, x2, y2};
    return {id, frame, frame, {x1 - 1, y1 - 1, x2 + 1, y2 + 1}, 12, {}};
}

void DrawBox(int y, const std::string& question) {
    HideMouse();
    SetFillStyle(SolidFill, 8);
    Bar(125, y + 5, 525, y + 105);
    SetFillStyle(SolidFill, 0);
    Bar(120, y, 520, y + 100);
    DrawFrame(121, y + 1, 519, y + 99, 9);
    DrawFrame(123, y + 3, 517, y + 97, 9);

    SetTextStyle(DefaultFont, HorizDir, 2);
    SetColor(11);
    // At size 2 a character is 16 pixels wide: 24 of them start at column 128, inside the frames,
    // while 25 would start at 120 and run over them.
    const int x = 320 - TextWidth(question) / 2;
    OutTextXY(x, y + 15, question);
    OutTextXY(x + 1, y + 16, question);

    DrawFrame(200, y + 50, 300, y + 80, 9);
    DrawFrame(340, y + 50, 440, y + 80, 9);
    SetColor(10);
    OutTextXY(235, y + 58, "Ok");
    OutTextXY(344, y + 58, "Cancel");
    ShowMouse();
}

}  // namespace

bool ConfirmBox(int y, const std::string& question) {
    DrawBox(y, question);
    const ButtonArea ok = Answer(kOk, 200, y + 50, 300, y + 80);
    const ButtonArea cancel = Answer(kCancel, 340, y + 50, 440, y + 80);
    HotControl hover;
    for (;;) {
        int key = KeyPressed() ? ReadKey() : kNoKey;
        if (key == 0) {  // an extended key: its second code means nothing here
            ReadKey();
            key = kNoKey;
        }
        const PointerState pointer = ReadPointer();
        // Buttons are tested before keys, so a press on Ok wins over an Esc read in the same pass.
        if (ButtonProtocol(ok, pointer, hover, ButtonFires::WhileDown)) return true;
        if (ButtonProtocol(cancel, pointer, hover, ButtonFires::WhileDown)) return false;
        if (key == kKeyEnter) return true;
        if (key == kKeyEsc) return false;
    }
}
