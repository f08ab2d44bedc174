// Draws a sheet with every font size and the sixteen colours, checks it
// against its stored checksum and saves it as a PNG in the test output
// directory, for looking at the fonts.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_shots.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {
const std::string kSample = "Resonance - Off  Vcs. Params.  0123456789 -5 90\xF8";
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz !?.,:;()%+-=/<>";

void DrawSheet() {
    StartGraphics();
    ClearScreen();
    DrawScreenFrame(9);
    DrawFrame(0, 20, 639, 20, 9);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(11);
    OutTextXY(8, 8, "Default font size 1: Exit Progam ? 90\xF8");
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutTextXY(8, 26, "Size 2: Ok Cancel");
    int y = 50;
    for (int size : {3, 4, 5}) {
        SetTextStyle(SmallFont, HorizDir, size);
        SetColor(11);
        OutTextXY(8, y, "Small " + std::to_string(size) + ": " + kSample);
        y += TextHeight("A") + 2;
        OutTextXY(8, y, kAlphabet);
        y += TextHeight("A") + 4;
    }
    // The labels inside their buttons.
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(14);
    OutTextXY(22, 152, "Resonance - Off");
    DrawFrame(18, 148, 108, 164, 9);
    OutTextXY(122, 152, "Vcs. Params.");
    DrawFrame(118, 148, 188, 164, 9);
    // Stacked digits every 5 pixels at size 3.
    SetTextStyle(SmallFont, HorizDir, 3);
    for (int k = 1; k <= 64; ++k) {
        DrawNumber(200 + k * 5, 150, k / 10, k > 40 ? 3 : 11);
        DrawNumber(200 + k * 5, 158, k % 10, k > 40 ? 3 : 11);
    }
    SetTextStyle(SmallFont, VertDir, 4);
    SetColor(11);
    OutTextXY(610, 40, "Harmonics");
    DrawFrame(606, 36, 620, 120, 9);
    SetTextStyle(TriplexFont, HorizDir, 0);
    SetColor(12);
    OutTextXY(20, 210, "MAXIMIZE");
    for (int c = 0; c < 16; ++c) {
        SetFillStyle(SolidFill, c);
        Bar(20 + c * 37, 300, 50 + c * 37, 340);
        SetTextStyle(SmallFont, HorizDir, 4);
        DrawNumber3(24 + c * 37, 345, c, 15);
    }
}
}  // namespace

TEST(FontSheet, EveryFontSizeLooksAsStored) {
    DrawSheet();
    CheckShot("font-sheet");
}
