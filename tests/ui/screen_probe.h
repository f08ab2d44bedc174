// Helpers for pixel tests: a fresh black screen and the ink of a region.
#pragma once

#include <vector>

#include "platform/framebuffer.h"
#include "ui/graphics.h"

// The bounding box of the pixels that are not colour 0.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
    int Width() const { return Empty() ? 0 : right - left + 1; }
    int Height() const { return Empty() ? 0 : bottom - top + 1; }
};

inline Ink InkIn(int x1, int y1, int x2, int y2) {
    Ink ink;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (GetPixel(x, y) != 0) {
                ink.left = x < ink.left ? x : ink.left;
                ink.right = x > ink.right ? x : ink.right;
                ink.top = y < ink.top ? y : ink.top;
                ink.bottom = y > ink.bottom ? y : ink.bottom;
                ++ink.count;
            }
    return ink;
}

// True when every pixel of the region is colour 0 or the given colour.
inline bool AllInkIs(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (GetPixel(x, y) != 0 && GetPixel(x, y) != colour) return false;
    return true;
}

inline Ink InkOfScreen() { return InkIn(0, 0, kFrameWidth - 1, kFrameHeight - 1); }

inline std::vector<std::uint8_t> Snapshot() {
    const std::uint8_t* p = Screen().Pixels();
    return {p, p + kFrameWidth * kFrameHeight};
}

// Black screen, colour 15, copy mode, default font size 1.
inline void FreshScreen() {
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, kFrameWidth - 1, kFrameHeight - 1);
    SetColor(15);
    SetWriteMode(CopyPut);
    SetTextStyle(DefaultFont, HorizDir, 1);
}
