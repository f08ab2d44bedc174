#include "ui/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/display.h"
#include "platform/framebuffer.h"
#include "ui/font_tables.h"

namespace {
struct KitState {
    std::uint8_t colour = 15;
    std::uint8_t fillColour = 15;
    int writeMode = CopyPut;
    int font = DefaultFont;
    int direction = HorizDir;
    int size = 1;
};

KitState& Kit() {
    static KitState kit;
    return kit;
}

std::uint8_t Colour(int c) { return static_cast<std::uint8_t>(c & 15); }

// A pixel of a line or rectangle, in the current write mode.
void Plot(int x, int y) {
    Framebuffer& fb = Screen();
    if (Kit().writeMode == XorPut) {
        fb.Set(x, y, static_cast<std::uint8_t>(fb.Get(x, y) ^ Kit().colour));
    } else {
        fb.Set(x, y, Kit().colour);
    }
}

// Cuts a line to a box a little larger than the screen, so that far-away end
// points cost no time; the pixels on screen stay those of the whole line
// except for at most a pixel of rounding at a cut end, which lies off screen.
bool ClipToMargin(double& x1, double& y1, double& x2, double& y2) {
    constexpr double kLeft = -64, kTop = -64, kRight = kFrameWidth + 64, kBottom = kFrameHeight + 64;
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - kLeft, kRight - x1, y1 - kTop, kBottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy, bx = x1 + t1 * dx, by = y1 + t1 * dy;
    x1 = ax; y1 = ay; x2 = bx; y2 = by;
    return true;
}

// Bresenham's line, both ends included, every pixel once.
void PlotLine(int x1, int y1, int x2, int y2) {
    constexpr int kFar = 4096;
    if (std::abs(x1) > kFar || std::abs(x2) > kFar || std::abs(y1) > kFar || std::abs(y2) > kFar) {
        double ax = x1, ay = y1, bx = x2, by = y2;
        if (!ClipToMargin(ax, ay, bx, by)) return;
        x1 = static_cast<int>(std::lround(ax)); y1 = static_cast<int>(std::lround(ay));
        x2 = static_cast<int>(std::lround(bx)); y2 = static_cast<int>(std::lround(by));
    }
    // Always run the same way, so a line is the same set of pixels whichever
    // end is given first (XOR drawing relies on it).
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// ---- text ----

// Places one pixel of text given along-the-text offset u and down offset v
// from the top-left corner; vertical text turns the box a quarter left.
struct TextFrame {
    int x, y;
    int width;  // TextWidth of the whole string
    bool vertical;
    void Point(int u, int v) const {
        if (vertical) Screen().Set(x + v, y + width - 1 - u, Kit().colour);
        else Screen().Set(x + u, y + v, Kit().colour);
    }
    // A stroke from (u1, v1) to (u2, v2), drawn with the kit's line in copy mode.
    void Stroke(int u1, int v1, int u2, int v2) const {
        const int saved = Kit().writeMode;
        Kit().writeMode = CopyPut;
        if (vertical) PlotLine(x + v1, y + width - 1 - u1, x + v2, y + width - 1 - u2);
        else PlotLine(x + u1, y + v1, x + u2, y + v2);
        Kit().writeMode = saved;
    }
};

int BitmapScale() { return std::max(Kit().size, 1); }

int BitmapWidth(const std::string& text) { return static_cast<int>(text.size()) * 8 * BitmapScale(); }

void DrawBitmapText(const TextFrame& frame, const std::string& text) {
    const int s = BitmapScale();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* rows = kDefaultFont8x8[static_cast<unsigned char>(text[i])];
        const int left = static_cast<int>(i) * 8 * s;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                if ((rows[r] & (0x80 >> c)) == 0) continue;
                for (int dv = 0; dv < s; ++dv)
                    for (int du = 0; du < s; ++du) frame.Point(left + c * s + du, r * s + dv);
            }
        }
    }
}

// A stroked face: its tables and, per size, the pixels per font unit.
struct StrokeFace {
    const StrokeGlyph* glyphs;
    const std::int8_t* points;
    double unitsX;  // horizontal pixels per font unit at the face's normal size
    double unitsY;
};

// The small face: at size 4 an advance of about 5 pixels, capitals 7 rows
// high with the x-height on a whole row, in a 10-row box with descenders.
constexpr StrokeFace kSmallFace = {kSmallFontGlyphs, kSmallFontPoints, 0.28, 6.0 / 21.0};
constexpr StrokeFace kTriplexFace = {kTriplexFontGlyphs, kTriplexFontPoints, 0.5, 14.0 / 21.0};

constexpr int kBoxTop = -16;    // font unit of the highest stroke (brackets)
constexpr int kBoxBottom = 16;  // font unit of the lowest descender

const StrokeFace& Face() { return Kit().font == TriplexFont ? kTriplexFace : kSmallFace; }

struct StrokeScale {
    double x, y;
};

// Size 4 (and the triplex size 0) is the face's normal size. The small
// sizes 3 and 5 are tuned by hand: 3 narrow enough for two stacked digits
// every 5 pixels, 5 about a third larger than 4.
StrokeScale Scale() {
    const StrokeFace& face = Face();
    const int size = Kit().size;
    if (Kit().font == SmallFont && size == 3) return {0.21, 5.0 / 21.0};
    if (Kit().font == SmallFont && size == 5) return {0.37, 8.0 / 21.0};
    if (size == 0 || size == 4) return {face.unitsX, face.unitsY};
    return {face.unitsX * size / 4.0, face.unitsY * size / 4.0};
}

int ToPixels(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Each glyph starts on a whole pixel, so a letter looks the same wherever
// it stands; the advances are rounded one by one.
int StrokeAdvance(const StrokeGlyph& g, double scaleX) { return ToPixels((g.right - g.left) * scaleX); }

// Digits and the blank share one width, as in the program's original small
// font: numbers padded with blanks in front (DrawNumber3) line up, and
// readouts fit the value boxes the screens draw for them. The decimal point
// is narrow, so a digit written after "0." by the screens stays clear of it,
// but two pixels wide at sizes 3 and 4: a blank column and the dot.
constexpr int kFigureUnits = 18;
constexpr int kPointUnits = 8;

int FixedUnits(char ch) {
    if (ch == ' ' || (ch >= '0' && ch <= '9')) return kFigureUnits;
    if (ch == '.') return kPointUnits;
    return 0;
}

int StrokeAdvance(char ch, double scaleX) {
    if (const int units = FixedUnits(ch)) return ToPixels(units * scaleX);
    return StrokeAdvance(Face().glyphs[static_cast<unsigned char>(ch)], scaleX);
}

// Whole pixels a glyph's strokes move so that it sits in the middle of a
// fixed width (and every copy of it looks the same).
int GlyphShift(const StrokeGlyph& g, char ch, double scaleX) {
    if (FixedUnits(ch) == 0) return 0;
    return static_cast<int>(std::floor((StrokeAdvance(ch, scaleX) - StrokeAdvance(g, scaleX)) / 2.0));
}

int StrokeWidth(const std::string& text) {
    const double scaleX = Scale().x;
    int width = 0;
    for (char ch : text) width += StrokeAdvance(ch, scaleX);
    return width;
}

// Row of a font unit in the text box. At size 4 the capitals' top falls on
// row 1, the x-height on row 3, the baseline on row 7 and descenders end on 9.
int StrokeRow(int unitY, double scaleY) { return ToPixels((unitY - kBoxTop) * scaleY); }

void DrawStrokeText(const TextFrame& frame, const std::string& text) {
    const StrokeFace& face = Face();
    const StrokeScale scale = Scale();
    int pen = 0;  // pixels along the text
    for (char ch : text) {
        const StrokeGlyph& g = face.glyphs[static_cast<unsigned char>(ch)];
        const int shift = GlyphShift(g, ch, scale.x);
        bool down = false;
        int lastU = 0, lastV = 0;
        for (int k = 0; k < g.count; ++k) {
            const std::int8_t px = face.points[2 * (g.start + k)];
            const std::int8_t py = face.points[2 * (g.start + k) + 1];
            if (px == kPenUp) {
                down = false;
                continue;
            }
            const int u = pen + shift + ToPixels((px - g.left) * scale.x);
            const int v = StrokeRow(py, scale.y);
            if (down) frame.Stroke(lastU, lastV, u, v);
            else if (k + 1 >= g.count || face.points[2 * (g.start + k + 1)] == kPenUp) frame.Point(u, v);
            lastU = u;
            lastV = v;
            down = true;
        }
        pen += StrokeAdvance(ch, scale.x);
    }
}

bool IsBitmapFont() { return Kit().font != SmallFont && Kit().font != TriplexFont; }
}  // namespace

void InitGraph() {
    OpenDisplay();
    Kit() = KitState{};
    Screen().Fill(0, 0, kFrameWidth - 1, kFrameHeight - 1, 0);
}

void CloseGraph() { CloseDisplay(); }

int GetMaxX() { return kFrameWidth - 1; }
int GetMaxY() { return kFrameHeight - 1; }

void SetColor(int colour) { Kit().colour = Colour(colour); }
int GetColor() { return Kit().colour; }

void SetFillStyle(int /*pattern*/, int colour) { Kit().fillColour = Colour(colour); }

void Bar(int x1, int y1, int x2, int y2) { Screen().Fill(x1, y1, x2, y2, Kit().fillColour); }

void Line(int x1, int y1, int x2, int y2) { PlotLine(x1, y1, x2, y2); }

void Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2) {
        PlotLine(x1, y1, x2, y2);
        return;
    }
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    PlotLine(left, top, right, top);
    PlotLine(left, bottom, right, bottom);
    if (bottom - top >= 2) {
        PlotLine(left, top + 1, left, bottom - 1);
        PlotLine(right, top + 1, right, bottom - 1);
    }
}

void SetWriteMode(int mode) { Kit().writeMode = mode == XorPut ? XorPut : CopyPut; }
int GetWriteMode() { return Kit().writeMode; }

void SetTextStyle(int font, int direction, int size) {
    Kit().font = font;
    Kit().direction = direction == VertDir ? VertDir : HorizDir;
    Kit().size = std::clamp(size, 0, 10);
}

void OutTextXY(int x, int y, const std::string& text) {
    const TextFrame frame{x, y, TextWidth(text), Kit().direction == VertDir};
    if (IsBitmapFont()) DrawBitmapText(frame, text);
    else DrawStrokeText(frame, text);
}

int TextWidth(const std::string& text) { return IsBitmapFont() ? BitmapWidth(text) : StrokeWidth(text); }

int TextHeight(const std::string& /*text*/) {
    if (IsBitmapFont()) return 8 * BitmapScale();
    return StrokeRow(kBoxBottom, Scale().y) + 1;
}

void PutPixel(int x, int y, int colour) { Screen().Set(x, y, Colour(colour)); }
int GetPixel(int x, int y) { return Screen().Get(x, y); }
