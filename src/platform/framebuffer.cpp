/*
 * Keeps the screen as one palette index per pixel, row after row, and counts the writes. Set and
 * Fill reduce a colour to 0..15, so what is stored can always index the sixteen palette entries.
 * Both skip pixels outside the screen, and a call that writes nothing leaves the counter alone.
 */
#include "platform/framebuffer.h"

#include <algorithm>

const std::array<Rgb, 16> kDefaultPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

namespace {
bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kFrameWidth && y < kFrameHeight; }
}  // namespace

std::uint8_t Framebuffer::Get(int x, int y) const {
    return Inside(x, y) ? pixels_[static_cast<std::size_t>(y * kFrameWidth + x)] : 0;
}

void Framebuffer::Set(int x, int y, std::uint8_t colour) {
    if (!Inside(x, y)) return;
    // Rows lie end to end: (2, 1) is at 1 * 640 + 2 = 642.
    pixels_[static_cast<std::size_t>(y * kFrameWidth + x)] = static_cast<std::uint8_t>(colour & 15);
    ++changes_;
}

void Framebuffer::Fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), kFrameWidth - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kFrameHeight - 1);
    // A rectangle wholly outside ends up inverted: x from 650 to 700 gives left 650, right 639.
    if (left > right || top > bottom) return;
    const auto c = static_cast<std::uint8_t>(colour & 15);
    for (int y = top; y <= bottom; ++y) {
        auto* row = pixels_.data() + y * kFrameWidth;
        std::fill(row + left, row + right + 1, c);
    }
    // One step per call, however many pixels were filled.
    ++changes_;
}

Framebuffer& Screen() {
    static Framebuffer screen;
    return screen;
}
