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


# The small font's glyphs that are drawn here instead of taken from the
# simplex face: the figures, then the letters and signs, below.
SMALL_OVERRIDES = {}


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
    "=": (-13, 13, [(-9, -4), (8, -4), (PEN_UP, 0), (-9, 3), (8, 3)]),
    # The dot in the second column of the 8-unit advance of the point, so a
    # blank column parts it from the letter before it.
    ".": (-4, 4, [(0, 8), (0, 9)]),
}
SMALL_OVERRIDES.update({char: (-9, 9, points) for char, points in FIGURES.items()})
SMALL_OVERRIDES.update(SIGNS)


# The letters and the other signs of the screens' texts, drawn on the pixel
# grid of sizes 4 and 3 as well: each tells from every other at both sizes,
# and its ink keeps off the first column of its advance, so that two letters
# side by side ("fl", "Res.") always have a blank column between them.
#
# A point is written "CcRr": C and c its pixel column at size 4 and at size 3
# (counted from the glyph's left edge), R and r its pixel row at size 4 and at
# size 3 (capitals span rows 1-7 and 1-6, the x-height rows 3-7 and 3-6,
# descenders end on rows 9 and 8). Strokes are separated by ";".
def _unit_table(scale4, scale3, units):
    table = {}
    for u in units:
        table.setdefault((math.floor(u * scale4 + 0.5), math.floor(u * scale3 + 0.5)), []).append(u)
    return {key: found[(len(found) - 1) // 2] for key, found in table.items()}


_GRID_COLUMNS = _unit_table(0.28, 0.21, range(0, 40))                    # units from the left edge
_GRID_ROWS = {key: y - 16 for key, y in _unit_table(6.0 / 21.0, 5.0 / 21.0, range(0, 33)).items()}


def grid_glyph(width, strokes):
    """A glyph of the given advance (font units) from strokes in grid notation."""
    left = -(width // 2)
    points = []
    for stroke in strokes.split(";"):
        if points:
            points.append((PEN_UP, 0))
        for p in stroke.split():
            column = _GRID_COLUMNS[(int(p[0]), int(p[1]))]
            row = _GRID_ROWS[(int(p[2]), int(p[3]))]
            points.append((left + column, row))
    return (left, left + width, points)


LETTERS = {
    "A": (18, "1176 1122 2211 3211 4322 4376; 1144 4344"),
    "B": (22, "1111 1176 4376 5465 5454 4343 1143; 4343 5432 5422 4311 1111"),
    "C": (22, "5411 2211 1122 1165 2276 5476"),
    "D": (22, "1111 1176 3276 4365 5454 5433 4322 3211 1111"),
    "E": (19, "4311 1111 1176 4376; 1143 3243"),
    "F": (18, "4311 1111 1176; 1144 3244"),
    "G": (22, "5411 2211 1122 1165 2276 4376 5465 5444 4344"),
    "H": (22, "1111 1176; 5411 5476; 1144 5444"),
    "I": (17, "1111 3311; 2211 2276; 1176 3376"),
    "J": (18, "4311 4365 3276 2276 1165"),
    "K": (22, "1111 1176; 5411 2243 5476"),
    "L": (17, "1111 1176 4376"),
    "M": (24, "1176 1111 3233 4333 6411 6476"),
    "N": (22, "1176 1111 5476 5411"),
    "O": (22, "2211 4311 5422 5465 4376 2276 1165 1122 2211"),
    "P": (22, "1176 1111 4311 5422 5432 4343 1143"),
    "Q": (22, "2211 4311 5422 5465 4376 2276 1165 1122 2211; 3254 5476"),
    "R": (22, "1176 1111 4311 5422 5432 4343 1143; 3243 5476"),
    "S": (20, "4311 2211 1122 1132 2243 3243 4354 4365 3276 1176"),
    "T": (22, "1111 5411; 3211 3276"),
    "U": (22, "1111 1165 2276 4376 5465 5411"),
    "V": (18, "1111 1154 2265 2276; 4311 4354 3265 3276"),
    "W": (24, "1111 1165 2276 3265 3243; 3265 4376 5465 5411"),
    "X": (22, "1111 1122 5465 5476; 5411 5422 1165 1176"),
    "Y": (18, "1111 1122 2233 3322 3311; 2233 2276"),
    "Z": (20, "1111 4311 1176 4376"),
    "a": (19, "2133 3233 4344 4376; 4354 2254 1165 2276 4376"),
    "b": (19, "1111 1176 3276 4365 4344 3233 1133"),
    "c": (18, "4333 2233 1144 1165 2276 4376"),
    "d": (19, "4311 4376 2276 1165 1144 2233 4333"),
    "e": (18, "1154 4354 4344 3233 2233 1144 1165 2276 4376"),
    "f": (12, "2211 1122 1176; 1132 2232"),
    "g": (19, "4333 4387 3298 1198; 4333 2233 1144 1165 2276 4376"),
    "h": (19, "1111 1176; 1133 3333 4344 4376"),
    "i": (8, "1111; 1133 1176"),
    "j": (12, "2211; 2233 2297 1198"),
    "k": (17, "1111 1176; 4333 2254 4376"),
    "l": (12, "1111 1165 2265 2276"),
    "m": (30, "1144 1176; 1144 2133 3233 4344 4376; 4344 5433 6533 7544 7576"),
    "n": (19, "1144 1176; 1144 2133 3233 4344 4376"),
    "o": (19, "2233 3233 4344 4365 3276 2276 1165 1144 2233"),
    "p": (19, "1133 1198; 1133 3233 4344 4365 3276 1176"),
    "q": (19, "4333 4398; 4333 2233 1144 1165 2276 4376"),
    "r": (13, "1144 1176; 1144 2233 3233"),
    "s": (18, "4333 2233 1144 2254 3254 4365 3276 1176"),
    "t": (12, "1122 1165 2276; 1133 2233"),
    "u": (19, "1133 1165 2276 4376; 4333 4376"),
    "v": (17, "1133 1154 2265 2276; 4333 4354 3265 3276"),
    "w": (22, "1133 1165 2276 3265 3254; 3265 4376 5465 5433"),
    "x": (17, "1133 4376; 4333 1176"),
    "y": (17, "1133 1165 2276 4376; 4333 4387 4398 1198"),
    "z": (17, "1133 4333 4344 1176 4376"),
}
SMALL_OVERRIDES.update({char: grid_glyph(*design) for char, design in LETTERS.items()})

# Signs, on the same grid.
GRID_SIGNS = {
    "#": (22, "2122 2165; 4322 4365; 1133 5433; 1155 5455"),
    "%": (24, "1122 2122 2132 1132 1122; 5422 1165; 4354 5454 5465 4365 4354"),
    "*": (16, "1132 3254; 3232 1154"),
    "+": (26, "3232 3276; 1154 5454"),
    "-": (16, "1154 3254"),  # a text hyphen, not the capital-wide minus
    "/": (22, "5411 1187"),
    ":": (10, "1132 2132 2143 1143 1132; 1165 2165 2176 1176 1165"),
    # Two columns wide from the first column of its advance, and no higher
    # than the figures' middle rows, so that ">64" ends a column inside the
    # resonance screen's frame and a point before it (" co.>64") stays clear.
    ">": (8, "0032 1143 0054"),
    "?": (18, "1122 2211 3211 4322 4333 3244 3254; 3276"),
}
SMALL_OVERRIDES.update({char: grid_glyph(*design) for char, design in GRID_SIGNS.items()})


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
