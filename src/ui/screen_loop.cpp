/*
 * Opens and closes a full redraw and reads keys for the screens' loops. A screen draws its own
 * content between BeginScreenRedraw, which hides the cursor, and EndScreenRedraw, which shows it
 * again.
 */
#include "ui/screen_loop.h"

#include <cctype>

#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

void BeginScreenRedraw(const std::string& title, int titleX) {
    HideMouse();
    ClearScreen();
    DrawScreenFrame(9);
    DrawFrame(0, 20, 639, 20, 9);
    SetTextStyle(DefaultFont, HorizDir, 1);
    const int saved = GetColor();
    SetColor(11);
    OutTextXY(titleX, 8, title);
    SetColor(saved);
}

void EndScreenRedraw(HotControl& hot, bool& titleHot, int exitX, int exitY) {
    if (exitX >= 0) DrawExitButton(exitX, exitY);
    ShowMouse();
    // The redraw wiped any highlight, so a button still remembered as hot would not match the
    // screen.
    hot.Reset();
    titleHot = false;
}

bool ScreenKey::Leaves() const { return Is(kKeyEsc) || Is(kKeyEnter); }

bool ScreenKey::AsksHelp() const { return extended && code == kScanF1; }

ScreenKey PollScreenKey() {
    ScreenKey key;
    if (!KeyPressed()) return key;
    const int code = ReadKey();
    if (code == 0) {
        key.extended = true;
        // Read at once, or the next pass would take the second code for a plain key: 72 would come
        // out as H.
        key.code = ReadKey();
    } else {
        key.code = std::toupper(code);
    }
    return key;
}
