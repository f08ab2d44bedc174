#include "ui/message_box.h"

#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kNoKey = 255;

enum Hover { kNone = 0, kOk = 1, kCancel = 2 };

struct BoxButton {
    Hover id;
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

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

void DrawButtonLook(const BoxButton& b, int frameColour, int outerColour) {
    HideMouse();
    DrawFrame(b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1, outerColour);
    DrawFrame(b.x1, b.y1, b.x2, b.y2, frameColour);
    ShowMouse();
}

// Offers the pointer to one button; true when it was chosen.
bool OfferPointer(const BoxButton& b, int x, int y, Hover& hover) {
    if (b.Contains(x, y)) {
        if (hover == kNone) {
            DrawButtonLook(b, 12, 12);
            hover = b.id;
        }
        return MouseAnyButton();
    }
    if (hover == b.id) {
        DrawButtonLook(b, 9, 0);
        hover = kNone;
    }
    return false;
}

}  // namespace

bool ConfirmBox(int y, const std::string& question) {
    DrawBox(y, question);
    const BoxButton ok{kOk, 200, y + 50, 300, y + 80};
    const BoxButton cancel{kCancel, 340, y + 50, 440, y + 80};
    Hover hover = kNone;
    for (;;) {
        int key = KeyPressed() ? ReadKey() : kNoKey;
        if (key == 0) {  // an extended key: its second code means nothing here
            ReadKey();
            key = kNoKey;
        }
        const int x = MouseX();
        const int my = MouseY();
        if (OfferPointer(ok, x, my, hover)) return true;
        if (OfferPointer(cancel, x, my, hover)) return false;
        if (key == kKeyEnter) return true;
        if (key == kKeyEsc) return false;
    }
}
