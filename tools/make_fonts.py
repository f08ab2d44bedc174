#!/usr/bin/env python3
"""Converts the fonts the program draws with into C++ tables.

Sources (Debian packages, read only when this script runs):
  - console-setup-linux: the VGA 8x8 console font (public domain), as the
    default 8x8 font, code-page 437 order;
  - hershey-fonts-data: Hershey Roman simplex and triplex, as the small and
    the triplex stroked fonts (see NOTICE for the acknowledgement).

Writes src/ui/font_tables.cpp; the build uses the committed result.

    python3 tools/make_fonts.py [output.cpp]
"""
import gzip
import math
import os
import sys

CONSOLE_FONTS = "/usr/share/consolefonts"
# The first font that has a glyph for a character wins.
BITMAP_SOURCES = ["Uni2-VGA8.psf.gz", "Lat15-VGA8.psf.gz", "FullGreek-VGA8.psf.gz", "CyrKoi-VGA8.psf.gz"]
HERSHEY = "/usr/share/hershey-fonts"
PEN_UP = -128


def load_psf1(path):
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        raise ValueError(path + ": not a PSF1 font")
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table = {}
    pos = 4 + count * height
    if mode & 2:
        for i in range(count):
            while True:
                u = int.from_bytes(data[pos:pos + 2], "little")
                pos += 2
                if u == 0xFFFF:
                    break
                if u != 0xFFFE:
                    table.setdefault(chr(u), i)
    return height, glyphs, table


def bitmap_font():
    fonts = [load_psf1(os.path.join(CONSOLE_FONTS, name)) for name in BITMAP_SOURCES]
    rows = []
    for code in range(256):
        glyph = bytes(8)
        if code >= 32:
            char = bytes([code]).decode("cp437")
            for height, glyphs, table in fonts:
                if height == 8 and char in table:
                    glyph = glyphs[table[char]]
                    break
        rows.append(glyph)
    return rows


def load_jhf(path):
    """Glyphs of a Hershey .jhf file in file order: (left, right, points)."""
    text = open(path, encoding="ascii").read().split("\n")
    glyphs = []
    i = 0
    while i < len(text):
        line = text[i]
        i += 1
        if not line.strip():
            continue
        pairs = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * pairs and i < len(text):
            body += text[i]
            i += 1
        coords = [(ord(body[2 * k]) - ord("R"), ord(body[2 * k + 1]) - ord("R")) for k in range(pairs)]
        left, right = coords[0]
        points = []
        for k in range(1, pairs):
            if body[2 * k:2 * k + 2] == " R":
                points.append((PEN_UP, 0))
            else:
                points.append(coords[k])
        glyphs.append((left, right, points))
    return glyphs


def degree_sign(left, right, cy, radius):
    """A small ring for code-page character 248, which the Hershey ASCII sets lack."""
    points = []
    for k in range(9):
        a = 2 * math.pi * k / 8
        points.append((round(radius * math.cos(a)), round(cy + radius * math.sin(a))))
    return (left, right, points)


# Simpler strokes for the small font where the simplex letters, drawn only
# five rows high, run together ('e' closes into an 'o', the single-storey 'a'
# reads as 'o', 's' as '3'). Coordinates are font units chosen to fall on
# whole rows (-5, -2, 2, 5, 9) and columns at the small font's sizes.
SMALL_OVERRIDES = {
    "-": (-8, 8, [(-5, 0), (5, 0)]),  # a text hyphen, not the capital-wide minus
    "a": (-9, 10, [(-3, -5), (3, -5), (6, -2), (6, 9), (PEN_UP, 0),
                   (6, 2), (-3, 2), (-6, 5), (-3, 9), (6, 9)]),
    "e": (-9, 9, [(-6, 2), (6, 2), (6, -2), (3, -5), (-3, -5), (-6, -2), (-6, 5), (-3, 9), (6, 9)]),
    "s": (-9, 9, [(6, -5), (-3, -5), (-6, -2), (-3, 2), (3, 2), (6, 5), (3, 9), (-6, 9)]),
    # Letters whose feet ended a column past their advance (at size 4, or 5
    # for "k" and "L"), against a point after them ("Res. int."): the same
    # strokes, a little narrower.
    "A": (-9, 9, [(-1, -12), (-8, 9), (PEN_UP, 0), (-1, -12), (6, 9), (PEN_UP, 0), (-5, 2), (3, 2)]),
    "E": (-10, 9, [(-6, -12), (-6, 9), (PEN_UP, 0), (-6, -12), (5, -12), (PEN_UP, 0), (-6, -2), (2, -2),
                   (PEN_UP, 0), (-6, 9), (5, 9)]),
    "k": (-9, 8, [(-5, -12), (-5, 9), (PEN_UP, 0), (5, -5), (-5, 5), (PEN_UP, 0), (-1, 1), (5, 9)]),
    "L": (-10, 7, [(-6, -12), (-6, 9), (4, 9)]),
    "t": (-5, 7, [(0, -12), (0, 5), (1, 8), (3, 9), (PEN_UP, 0), (-3, -5), (3, -5)]),
}


# The figures and the signs of readouts, drawn for the pixel grid of the
# small font's sizes 3 and 4, where the simplex figures, wider than their
# advance, run into each other and look alike (6, 8 and 9; 0 and D), "="
# fills as one bar and the period touches the letter before it.
# A figure fills the 18-unit advance of figures with a blank first column;
# its columns fall on pixel columns 1-4 at size 4 and 1-3 at size 3, its rows
# on pixel rows 1-7 at size 4 and 1-6 at size 3:
#   column  L -5: 1 and 1   A -1: 2 and 2   B 1: 3 and 2   R 5: 4 and 3
#   row     T -12: 1 and 1   U -9: 2 and 2   M -3: 4 and 3   V 5: 6 and 5   F 9: 7 and 6
# (-6 falls on rows 3 and 2, 0 and 1 on rows 5 and 4).
_L, _A, _B, _R = -5, -1, 1, 5
_T, _U, _M, _V, _F = -12, -9, -3, 5, 9
FIGURES = {
    "0": [(_A, _T), (_B, _T), (_R, _U), (_R, _V), (_B, _F), (_A, _F), (_L, _V), (_L, _U), (_A, _T)],
    "1": [(-3, -8), (_B, _T), (_B, _F)],
    "2": [(_L, _U), (_A, _T), (_B, _T), (_R, _U), (_R, -5), (_L, 7), (_L, _F), (_R, _F)],
    "3": [(_L, _T), (_R, _T), (_A, -5), (_A, _M), (_B, _M), (_R, -1), (_R, _V), (_B, _F), (_A, _F), (_L, _V)],
    "4": [(_L, _T), (_L, _M), (_R, _M), (PEN_UP, 0), (_R, _T), (_R, _F)],
    "5": [(_R, _T), (_L, _T), (_L, _M), (_B, _M), (_R, 0), (_R, _V), (_B, _F), (_A, _F), (_L, _V)],
    "6": [(_R, _T), (_B, _T), (_L, -4), (_L, _V), (_A, _F), (_B, _F), (_R, _V), (_R, 0), (_B, _M), (_L, _M)],
    "7": [(_L, _T), (_R, _T), (_R, _U), (_A, 4), (_A, _F)],
    "8": [(_A, _M), (_L, -6), (_L, _U), (_A, _T), (_B, _T), (_R, _U), (_R, -6), (_B, _M), (_A, _M),
          (_L, 1), (_L, _V), (_A, _F), (_B, _F), (_R, _V), (_R, 1), (_B, _M)],
    "9": [(_L, _F), (_A, _F), (_R, 3), (_R, _U), (_B, _T), (_A, _T), (_L, _U), (_L, -6), (_A, _M), (_R, _M)],
}
SIGNS = {
    # Bars on rows 3 and 5 at both sizes, with a blank row between them.
    "=": (-13, 13, [(-9, -4), (9, -4), (PEN_UP, 0), (-9, 3), (9, 3)]),
    # The dot in the second column of the 8-unit advance of the point, so a
    # blank column parts it from the letter before it.
    ".": (-4, 4, [(0, 8), (0, 9)]),
}
SMALL_OVERRIDES.update({char: (-9, 9, points) for char, points in FIGURES.items()})
SMALL_OVERRIDES.update(SIGNS)


def stroke_font(file_name, degree, overrides=None):
    glyphs = load_jhf(os.path.join(HERSHEY, file_name))
    by_code = {32 + i: g for i, g in enumerate(glyphs[:95])}
    by_code[248] = degree
    for char, glyph in (overrides or {}).items():
        by_code[ord(char)] = glyph
    return by_code


def emit_stroke_font(out, name, by_code):
    points = []
    entries = []
    for code in range(256):
        if code in by_code:
            left, right, pts = by_code[code]
            entries.append((left, right, len(points), len(pts)))
            points.extend(pts)
        else:
            entries.append((0, 0, 0, 0))
    out.write("const std::int8_t k%sPoints[%d] = {\n" % (name, 2 * len(points)))
    for k in range(0, len(points), 12):
        out.write("    " + " ".join("%d, %d," % p for p in points[k:k + 12]) + "\n")
    out.write("};\n\n")
    out.write("const StrokeGlyph k%sGlyphs[256] = {\n" % name)
    for code, (left, right, start, count) in enumerate(entries):
        out.write("    {%d, %d, %d, %d},%s\n" % (left, right, start, count,
                                                   "  // %r" % chr(code) if 32 <= code < 127 else ""))
    out.write("};\n\n")


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui", "font_tables.cpp")
    small = stroke_font("rowmans.jhf", degree_sign(-5, 5, -9, 3), SMALL_OVERRIDES)
    triplex = stroke_font("rowmant.jhf", degree_sign(-6, 6, -9, 3))
    with open(target, "w") as out:
        out.write("// Generated by tools/make_fonts.py from Debian's console-setup-linux VGA 8x8 font\n"
                  "// and the Hershey fonts of hershey-fonts-data (see NOTICE). Do not edit.\n"
                  "#include \"ui/font_tables.h\"\n\n")
        out.write("const std::uint8_t kDefaultFont8x8[256][8] = {\n")
        for code, glyph in enumerate(bitmap_font()):
            out.write("    {%s},  // %d\n" % (", ".join("0x%02X" % b for b in glyph), code))
        out.write("};\n\n")
        emit_stroke_font(out, "SmallFont", small)
        emit_stroke_font(out, "TriplexFont", triplex)


if __name__ == "__main__":
    main()
