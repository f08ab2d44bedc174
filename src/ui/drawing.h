// Screen set-up and the drawing routines every screen shares.
#pragma once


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
// These four leave the current drawing colour as they found it.
