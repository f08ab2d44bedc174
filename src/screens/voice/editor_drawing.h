// Small drawing helpers of the voice editor's panels.
#pragma once

#include <string>

// Text in the small font, size 4, in the colour; the drawing colour is kept.
void SmallText(int x, int y, const std::string& text, int colour);
// Text in the current font and size, in the colour; the drawing colour is kept.
void TextInColour(int x, int y, const std::string& text, int colour);
// Solid bar in the colour, edges included.
void FillBox(int x1, int y1, int x2, int y2, int colour);
// Line in the colour; the drawing colour is kept.
void LineInColour(int x1, int y1, int x2, int y2, int colour);
