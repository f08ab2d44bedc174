/*
 * Wraps the graphics calls so that a caller can draw in a colour without managing state: most
 * routines go through InColour, which sets the colour, draws, and puts the previous one back. The
 * solid fills use the fill style instead, and that stays changed afterwards, as does the text
 * style set by SmallText.
 */
#include "ui/drawing.h"

#include <string>

#include "ui/graphics.h"

namespace {
// Runs draw with the colour set, then puts the caller's colour back.
template <typename Draw>
void InColour(int colour, Draw draw) {
    const int saved = GetColor();
    SetColor(colour);
    draw();
    SetColor(saved);
}
}  // namespace

void StartGraphics() { InitGraph(); }

void ClearScreen() {
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, GetMaxX(), GetMaxY());
}

void DrawScreenFrame(int colour) {
    InColour(colour, [] { Rectangle(0, 0, GetMaxX(), GetMaxY()); });
}

void DrawFrame(int x1, int y1, int x2, int y2, int colour) {
    InColour(colour, [&] { Rectangle(x1, y1, x2, y2); });
}

void DrawNumber3(int x, int y, int n, int colour) {
    std::string text;
    // Pads 0..999 to three characters: 7 gets two blanks, 42 one, 100 none.
    if (n < 100) text += ' ';
    if (n < 10) text += ' ';
    text += std::to_string(n);
    InColour(colour, [&] { OutTextXY(x, y, text); });
}

void DrawNumber(int x, int y, int n, int colour) {
    InColour(colour, [&] { OutTextXY(x, y, std::to_string(n)); });
}

void SmallText(int x, int y, const std::string& text, int colour) {
    SetTextStyle(SmallFont, HorizDir, 4);
    TextInColour(x, y, text, colour);
}

void TextInColour(int x, int y, const std::string& text, int colour) {
    InColour(colour, [&] { OutTextXY(x, y, text); });
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
    SetFillStyle(SolidFill, colour);
    Bar(x1, y1, x2, y2);
}

void LineInColour(int x1, int y1, int x2, int y2, int colour) {
    InColour(colour, [&] { Line(x1, y1, x2, y2); });
}

void InCopyMode(const std::function<void()>& draw) {
    // Both are read before the switch, so a call made during XOR drawing returns to XOR, even if
    // draw changes the colour.
    const int mode = GetWriteMode();
    const int colour = GetColor();
    SetWriteMode(CopyPut);
    draw();
    SetWriteMode(mode);
    SetColor(colour);
}
