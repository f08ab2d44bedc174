#!/usr/bin/env python3
"""Draws the program's icon in its own look and writes it as indexed PNGs.

The icon is a miniature of the program's screens: black, framed in light
blue with a title bar, the bars of a harmonic spectrum in light green (as the
voice thumbnails draw them) and one period of the waveform they make in light
cyan. Every pixel is one of the 16 screen colours; nothing is smoothed.

    tools/make_icon.py            # writes desktop/icons/hicolor/NxN/apps/kavrilon.png
"""
import math
import os
import struct
import zlib

# The 16-colour screen palette.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
BLACK, BLUE, DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, YELLOW = 0, 1, 8, 9, 10, 11, 14
SIZES = [16, 24, 32, 48, 64, 128, 256]
AMPLITUDES = [1.0, 0.55, 0.38, 0.22, 0.16, 0.1]  # the harmonics drawn and summed


def wave(t):
    """The waveform of the harmonics at phase t (0..1), scaled to -1..1."""
    total = sum(a * math.sin(2 * math.pi * (k + 1) * t) for k, a in enumerate(AMPLITUDES))
    return total / 1.45


def draw(size):
    px = [[BLACK] * size for _ in range(size)]
    line = max(1, size // 32)

    def fill(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(size, y1 + 1)):
            for x in range(max(0, x0), min(size, x1 + 1)):
                px[y][x] = colour

    def frame(x0, y0, x1, y1, colour):
        fill(x0, y0, x1, y0 + line - 1, colour)
        fill(x0, y1 - line + 1, x1, y1, colour)
        fill(x0, y0, x0 + line - 1, y1, colour)
        fill(x1 - line + 1, y0, x1, y1, colour)

    last = size - 1
    frame(0, 0, last, last, LIGHT_BLUE)
    title = max(3, size * 5 // 32)
    frame(0, 0, last, title, LIGHT_BLUE)
    if size >= 32:  # the title text, as a yellow dash
        fill(size * 3 // 8, title // 2 - line // 2, size * 5 // 8, title // 2 + (line - 1) // 2, YELLOW)
    # Harmonic bars along the bottom.
    bottom = last - line - max(1, size // 16)
    bar_area = size * 9 // 32
    count = len(AMPLITUDES)
    step = max(2, (size - 4 * line) // (count * 2 + 1))
    for k, a in enumerate(AMPLITUDES):
        x0 = 2 * line + step * (2 * k + 1) // 1
        height = max(1, round(a * bar_area))
        fill(x0, bottom - height + 1, x0 + max(1, step - 1), bottom, LIGHT_GREEN)
    # One period of the waveform above, with its zero line.
    top = title + line + max(1, size // 16)
    low = bottom - bar_area - max(1, size // 16)
    middle = (top + low) // 2
    half = max(1, (low - top) // 2)
    if size >= 24:
        fill(2 * line, middle, last - 2 * line, middle, DARK_GREY)
    previous = None
    for x in range(2 * line, last - 2 * line + 1):
        t = (x - 2 * line) / max(1, last - 4 * line)
        y = middle - round(wave(t) * half)
        ys = [y] if previous is None else range(min(y, previous), max(y, previous) + 1)
        for yy in ys:
            fill(x, yy, x + line - 1, yy + line - 1, LIGHT_CYAN)
        previous = y
    return px


def png(pixels):
    size = len(pixels)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "icons", "hicolor")
    for size in SIZES:
        folder = os.path.join(root, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "kavrilon.png"), "wb") as f:
            f.write(png(draw(size)))


if __name__ == "__main__":
    main()
