// The 640x480 screen image every drawing goes to: one colour index (0..15)
// per pixel, with a counter that moves whenever a pixel is written so the
// display knows when to present it again.
#pragma once

#include <array>
#include <cstdint>

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

struct Rgb {
    std::uint8_t r, g, b;
};

// The sixteen colours of the standard 16-colour palette, which the program never changes.
extern const std::array<Rgb, 16> kDefaultPalette;

class Framebuffer {
public:
    // Colour at (x, y); 0 outside the screen.
    std::uint8_t Get(int x, int y) const;
    // Writes one pixel; ignored outside the screen.
    void Set(int x, int y, std::uint8_t colour);
    // Fills the rectangle (inclusive, corners in any order), clipped to the screen.
    void Fill(int x1, int y1, int x2, int y2, std::uint8_t colour);

    const std::uint8_t* Pixels() const { return pixels_.data(); }
    // Moves on every write; compare two readings to see whether anything was drawn.
    std::uint64_t ChangeCount() const { return changes_; }

private:
    std::array<std::uint8_t, kFrameWidth * kFrameHeight> pixels_{};
    std::uint64_t changes_ = 0;
};

// The program's one screen.
Framebuffer& Screen();
