/*
 * Text, bars and lines in a given colour; the text and line helpers restore the drawing colour,
 * while the small font and the fill style stay set for whatever is drawn next.
 */
#include "screens/voice/editor_drawing.h"

#include "ui/graphics.h"

void SmallText(int x, int y, const std::string& text, int colour) {
    SetTextStyle(SmallFont, HorizDir, 4);
    TextInColour(x, y, text, colour);
}

void TextInColour(int x, int y, const std::string& text, int colour) {
    const int saved = GetColor();
    SetColor(colour);
    OutTextXY(x, y, text);
    SetColor(saved);
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
    SetFillStyle(SolidFill, colour);
    Bar(x1, y1, x2, y2);
}

void LineInColour(int x1, int y1, int x2, int y2, int colour) {
    const int saved = GetColor();
    SetColor(colour);
    Line(x1, y1, x2, y2);
    SetColor(saved);
}
