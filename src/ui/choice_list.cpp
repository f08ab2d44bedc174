/*
 * Draws a list of texts with one entry marked and turns presses into a new choice. The spec holds
 * all positions and colours, so drawing and hit testing share one description, while the chosen
 * index stays with the caller. A press that changes the index redraws the whole list at once.
 */
#include "ui/choice_list.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

ChoiceListSpec EffectSelector(int x, int y, const std::string& first, const std::string& second) {
    ChoiceListSpec l;
    l.texts = {first, second};
    l.textX = x + 2;
    l.textY = y;
    l.pitch = 10;
    l.barX1 = x + 1;
    l.barX2 = x + 42;
    l.barY = y + 2;
    l.barHeight = 8;
    l.backX1 = x;
    l.backY1 = y;
    l.backX2 = x + 42;
    l.backY2 = y + 22;
    l.frames = {{x, y, x + 43, y + 22, 1}, {x - 48, y - 2, x + 48, y + 25, 9}};
    l.left = x + 1;
    l.right = x + 42;
    l.top = y;
    l.bottom = y + 20;
    return l;
}

void DrawChoiceList(const ChoiceListSpec& l, int chosen) {
    MouseHiddenScope hidden;
    if (l.backX1 <= l.backX2) FillBox(l.backX1, l.backY1, l.backX2, l.backY2, 0);
    for (const ChoiceListSpec::Frame& f : l.frames) DrawFrame(f.x1, f.y1, f.x2, f.y2, f.colour);
    const int count = static_cast<int>(l.texts.size());
    if (chosen >= 0 && chosen < count) {
        const int y = l.barY + chosen * l.pitch;
        FillBox(l.barX1, y, l.barX2, y + l.barHeight, l.barColour);
    }
    // Every text goes over the bar in the plain colour first; the chosen one is then drawn again
    // on top.
    for (int i = 0; i < count; ++i) SmallText(l.textX, l.textY + i * l.pitch, l.texts[i], l.textColour);
    if (chosen < 0 || chosen >= count) return;
    const int y = l.textY + chosen * l.pitch;
    SmallText(l.textX, y, l.texts[chosen], l.chosenColour);
    if (l.chosenTwice) SmallText(l.textX, y + 1, l.texts[chosen], l.chosenColour);
}

bool ChoiceList(const ChoiceListSpec& l, const PointerState& p, int& chosen) {
    if (!AnyButton(p) || p.x < l.left || p.x > l.right || p.y < l.top || p.y > l.bottom) return false;
    // The last rows may lie past the last entry, hence the limit: in an EffectSelector a press at
    // top + 20 gives 20 / 10 = 2, held to 1.
    int next = std::min((p.y - l.top) / l.pitch, static_cast<int>(l.texts.size()) - 1);
    if (RightButton(p) && l.rightDefault) next = *l.rightDefault;
    // A button held on the same entry causes no further redraw or report.
    if (next == chosen) return false;
    chosen = next;
    DrawChoiceList(l, chosen);
    return true;
}
