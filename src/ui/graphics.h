// The graphics kit: the drawing operations every screen uses, on the
// 640x480 16-colour framebuffer. Coordinates are pixels, (0,0) top left;
// drawing outside the screen is clipped.
#pragma once

#include <string>

// Write modes.
constexpr int CopyPut = 0;
constexpr int XorPut = 1;

// Fonts.
constexpr int DefaultFont = 0;  // 8x8 bitmap, 8 pixels per character per size step
constexpr int TriplexFont = 1;  // stroked, serif
constexpr int SmallFont = 2;    // stroked, for labels and readouts (sizes 3..5)

// Text directions.
constexpr int HorizDir = 0;
constexpr int VertDir = 1;  // rotated, read from bottom to top

// Fill style.
constexpr int SolidFill = 1;

// Opens the kit on the display (a window when there is one): colour 15,
// solid fill colour 15, copy mode, default font size 1, screen black.
void InitGraph();
// Closes the window; the framebuffer stays.
void CloseGraph();

int GetMaxX();  // 639
int GetMaxY();  // 479

void SetColor(int colour);
int GetColor();
// Only the solid pattern exists; the colour is what Bar fills with.
void SetFillStyle(int pattern, int colour);
// Filled rectangle, edges included, corners in any order, in the fill colour.
void Bar(int x1, int y1, int x2, int y2);
// Both end points included; in XOR mode each pixel is inverted once.
void Line(int x1, int y1, int x2, int y2);
// Outline, corners in any order; a flat one is a single line. In XOR mode
// each pixel is inverted once, so drawing it twice restores the screen.
void Rectangle(int x1, int y1, int x2, int y2);
void SetWriteMode(int mode);
int GetWriteMode();

void SetTextStyle(int font, int direction, int size);
// Text placed by its top-left corner (for vertical text: the corner of the
// rotated box), in the current colour, always in copy mode.
void OutTextXY(int x, int y, const std::string& text);
// Width (along the text's direction) and height of the text in the current style.
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);

void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
