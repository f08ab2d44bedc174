// Screen set-up and the drawing routines every screen shares. The routines
// that draw in a colour leave the current drawing colour as they found it.
#pragma once

#include <functional>
#include <string>

// Opens the graphics screen (once, at start-up, before the mouse is reset).
void StartGraphics();

// Whole screen black.
void ClearScreen();
// Rectangle (0,0)-(639,479) in the colour.
void DrawScreenFrame(int colour);
// Rectangle in the colour; a flat one draws a horizontal or vertical line.
void DrawFrame(int x1, int y1, int x2, int y2, int colour);
// The decimal text of n in the current font, with a blank in front when
// n < 100 and another when n < 10 (so negative numbers get both).
void DrawNumber3(int x, int y, int n, int colour);
// The decimal text of n, no blanks in front.
void DrawNumber(int x, int y, int n, int colour);

// Text in the small font, size 4, in the colour.
void SmallText(int x, int y, const std::string& text, int colour);
// Text in the current font and size, in the colour.
void TextInColour(int x, int y, const std::string& text, int colour);
// Solid bar in the colour, edges included.
void FillBox(int x1, int y1, int x2, int y2, int colour);
// Line in the colour.
void LineInColour(int x1, int y1, int x2, int y2, int colour);
// Runs the drawing in copy mode and restores the write mode and the colour
// afterwards (a display refreshed from inside the envelope widget's XOR drawing).
void InCopyMode(const std::function<void()>& draw);
