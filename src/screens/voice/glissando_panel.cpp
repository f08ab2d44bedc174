#include "screens/voice/glissando_panel.h"

#include <cmath>

#include "platform/pointer.h"
#include "screens/voice/editor_drawing.h"
#include "synth/rounding.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kCentreRow = 320;

std::uint8_t* Glissando(const VoiceEditorState& s) { return gParams.VoiceGlissando[s.voice - 1]; }
int Depth(const VoiceEditorState& s) { return static_cast<std::int8_t>(Glissando(s)[0]); }
int Time(const VoiceEditorState& s) { return Glissando(s)[1]; }

int TimeThumbOffset(int time) { return RoundToInt(time / 256.0 * 200.0); }
int DepthThumbOffset(int depth) { return RoundToInt(depth / 256.0 * 120.0); }

void DrawTimeThumb(int offset, int colour) { FillBox(offset + 15, 395, offset + 17, 405, colour); }
void DrawDepthThumb(int e, int colour) { FillBox(226, 319 - e, 236, 321 - e, colour); }

void DrawOffWord(const VoiceEditorState& s) { SmallText(141, 248, "(off)", Depth(s) == 0 ? 3 : 0); }

// Moves every point of the curve, giving each covered pixel its colour back.
void DrawCurve(VoiceEditorState& s) {
    MouseHiddenScope hidden;
    const int depth = Depth(s);
    const int time = Time(s);
    for (int i = 0; i <= 200; ++i) {
        const int x = i + 16;
        PutPixel(x, kCentreRow + s.glissando.rowOffset[i], s.glissando.coveredColour[i]);
        const int offset = GlissandoCurveOffset(depth, time, i);
        s.glissando.rowOffset[i] = offset;
        s.glissando.coveredColour[i] = GetPixel(x, kCentreRow + offset);
        const double t = i / 200.0 * 256.0;
        PutPixel(x, kCentreRow + offset, t < time ? 11 : 3);
    }
}

void DrawLabels() {
    SmallText(86, 248, "Glissando", 11);
    SmallText(4, 253, "2f", 10);
    SmallText(9, 313, "f", 10);
    SmallText(9, 366, "f", 10);
    SmallText(8, 368, "_", 10);
    SmallText(8, 377, "2", 10);
    SmallText(16, 383, "0s", 11);
    DrawNumber(198, 383, 0, 11);
    SmallText(203, 383, ".", 11);
    DrawNumber(206, 383, 4, 11);
    SmallText(216, 383, "s", 11);
}

void DrawGrid() {
    for (int i = 1; i <= 3; ++i) DrawFrame(50 * i + 16, 261, 50 * i + 16, 379, 1);
    for (int i = 1; i <= 23; ++i) {
        const int y = 120 * i / 24 + 260;
        DrawFrame(16, y, 216, y, 8);
    }
    DrawFrame(16, kCentreRow, 216, kCentreRow, 9);
}

}  // namespace

int GlissandoCurveOffset(int depth, int time, int i) {
    const double t = i / 200.0 * 256.0;
    double g = 0;
    if (depth != 0 && time != 0 && t <= time) g = -(std::cos(kPi * t / time) + 1) / 2 * depth / 128.0;
    return RoundToInt(g * 60);
}

int GlissandoDepthForRow(int b) { return RoundToInt((60 - b) / 120.0 * 256.0); }

int GlissandoTimeForOffset(int offset) { return RoundToInt(offset / 200.0 * 256.0); }

void DrawGlissandoPanel(VoiceEditorState& s) {
    MouseHiddenScope hidden;
    DrawFrame(15, 260, 217, 380, 9);
    DrawLabels();
    DrawOffWord(s);
    DrawGrid();
    DrawCurve(s);
    DrawFrame(16, 400, 217, 400, 9);
    DrawTimeThumb(TimeThumbOffset(Time(s)), 10);
    DrawFrame(231, 260, 231, 380, 9);
    DrawDepthThumb(DepthThumbOffset(Depth(s)), 10);
}

void GlissandoTimeControl(VoiceEditorState& s, int x, int y) {
    if (!MouseAnyButton() || x < 16 || x > 215 || y < 400 || y > 410) return;
    const int time = GlissandoTimeForOffset(x - 16);
    if (time == Time(s)) return;
    {
        MouseHiddenScope hidden;
        DrawTimeThumb(TimeThumbOffset(Time(s)), 0);
        DrawFrame(16, 400, 217, 400, 9);
        FillBox(x - 1, 395, x + 1, 405, 10);
    }
    Glissando(s)[1] = static_cast<std::uint8_t>(time);
    DrawCurve(s);
}

void GlissandoDepthControl(VoiceEditorState& s, int x, int y) {
    if (!MouseAnyButton() || x < 226 || x > 236 || y < 261 || y > 380) return;
    const int b = MouseButton(kRightButton) ? 60 : y - 260;
    const int depth = GlissandoDepthForRow(b);
    if (depth == Depth(s)) return;
    MouseHiddenScope hidden;
    DrawDepthThumb(DepthThumbOffset(Depth(s)), 0);
    DrawFrame(231, 260, 231, 380, 9);
    FillBox(226, b + 259, 236, b + 261, 10);
    Glissando(s)[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(depth));
    DrawOffWord(s);
    DrawCurve(s);
}
