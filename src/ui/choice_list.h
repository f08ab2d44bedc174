// A list of texts with one entry chosen (the filter and transform type
// lists, the "Effect:" selectors): the chosen entry has a coloured bar
// behind it and its text in colour 10, the others their own colour. A press
// of any button inside the list chooses the entry under the pointer, the
// right button the list's default when it has one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pointer.h"

struct ChoiceListSpec {
    std::vector<std::string> texts;
    int textX = 0, textY = 0;  // the first text's position; the others follow every pitch rows
    int pitch = 14;
    // The bar behind entry i: barX1..barX2, rows barY + i x pitch .. barY + i x pitch + barHeight.
    int barX1 = 0, barX2 = 0, barY = 0, barHeight = 0;
    int barColour = 4;       // behind the chosen entry
    int textColour = 3;      // the other entries
    int chosenColour = 10;   // the chosen entry
    bool chosenTwice = false;  // the chosen text drawn a second time one row lower
    // The black background under the whole list (x1 > x2: none), and the
    // frames drawn over it.
    int backX1 = 0, backY1 = 0, backX2 = -1, backY2 = 0;
    struct Frame {
        int x1, y1, x2, y2, colour;
    };
    std::vector<Frame> frames;
    // Presses: x in left..right, y in top..bottom choose entry (y - top) div pitch.
    int left = 0, right = 0, top = 0, bottom = 0;
    std::optional<int> rightDefault;  // what the right button chooses
};

// The two-entry "Effect:" selector of the smoothing and flanger screens with
// its black box's top-left corner at (x, y): entries 10 rows apart, a red bar
// behind the chosen one, the others in colour 3, framed in colours 1 and 9.
ChoiceListSpec EffectSelector(int x, int y, const std::string& first, const std::string& second);

// The list as it shows the choice (the background, its frames, the bar and
// every text).
void DrawChoiceList(const ChoiceListSpec& list, int chosen);

// One pass: the entry a press asks for, when it differs from chosen, is
// stored in chosen, the list redrawn and true returned.
bool ChoiceList(const ChoiceListSpec& list, const PointerState& pointer, int& chosen);
