/*
 * Shows and edits the voice's two glissando bytes in gParams, the depth and the time. Each control
 * passes the pointer to its slider and, when that reports a change, redraws the curve from the
 * stored bytes. The glissando state remembers the place and the covered colour of each curve
 * pixel, so the curve can move over the grid without the grid being redrawn.
 */
#include "screens/voice/glissando_panel.h"

#include <cmath>

#include "platform/pointer.h"
#include "ui/drawing.h"
#include "synth/rounding.h"
#include "ui/graphics.h"
#include "ui/controls.h"
#include "ui/mouse.h"

namespace {

constexpr int kCentreRow = 320;

// Byte 0 is the signed depth and byte 1 the unsigned time; voices count from 1.
std::uint8_t* Glissando(const VoiceEditorState& s) { return gParams.VoiceGlissando[s.voice - 1]; }
int Depth(const VoiceEditorState& s) { return static_cast<std::int8_t>(Glissando(s)[0]); }
int Time(const VoiceEditorState& s) { return Glissando(s)[1]; }

int TimeThumbOffset(int time) { return RoundToInt(time / 256.0 * 200.0); }
int DepthThumbOffset(int depth) { return RoundToInt(depth / 256.0 * 120.0); }

// The time slider: 200 pixels from column 16 at row 400, taking the rows
// below it; the right button drags it like the left.
SliderSpec TimeSlider() {
    SliderSpec t;
    t.x0 = 16;
    t.width = 201;
    t.y = 400;
    t.top = 400;
    t.bottom = 410;
    t.left = 16;
    // The last column gives offset 199 and so time 255; offset 200 would give 256, which a byte
    // cannot hold.
    t.right = 215;
    t.offColour = 10;
    t.valueAt = GlissandoTimeForOffset;
    t.offsetOf = TimeThumbOffset;
    return t;
}

// The depth slider: a column from row 260 down to 380 at x = 231, its centre
// (depth 0, the right button's default) at row 320.
SliderSpec DepthSlider() {
    SliderSpec d;
    d.vertical = true;
    d.x0 = 231;
    d.width = 120;
    d.y = 260;
    // Row 261 gives depth 126; row 260 would give 128, beyond a signed byte.
    d.top = 261;
    d.bottom = 380;
    d.left = 226;
    d.right = 236;
    d.defaultOffset = 60;
    d.offColour = 10;
    d.valueAt = GlissandoDepthForRow;
    d.offsetOf = [](int depth) { return 60 - DepthThumbOffset(depth); };
    return d;
}

const SliderSpec kTimeSlider = TimeSlider();
const SliderSpec kDepthSlider = DepthSlider();

void DrawOffWord(const VoiceEditorState& s) { SmallText(141, 248, "(off)", Depth(s) == 0 ? 3 : 0); }

// Moves every point of the curve, giving each covered pixel its colour back.
void DrawCurve(VoiceEditorState& s) {
    MouseHiddenScope hidden;
    const int depth = Depth(s);
    const int time = Time(s);
    for (int i = 0; i <= 200; ++i) {
        const int x = i + 16;
        // The old pixel is restored before the new one is read: if the point has not moved,
        // GetPixel would otherwise return the curve's own colour.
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
    // Half a cosine wave brings the offset from full depth at the start to 0 at t = time. Depth 64
    // and time 128 give -30 at i = 0, -15 at i = 50 and 0 from i = 100 on.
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
    // The grid comes first because DrawCurve saves the colours it covers.
    DrawGrid();
    DrawCurve(s);
    DrawSlider(kTimeSlider, Time(s));
    DrawSlider(kDepthSlider, Depth(s));
}

void GlissandoTimeControl(VoiceEditorState& s, const PointerState& p) {
    if (Slider(kTimeSlider, p, Glissando(s)[1])) DrawCurve(s);
}

void GlissandoDepthControl(VoiceEditorState& s, const PointerState& p) {
    int depth = Depth(s);
    if (!Slider(kDepthSlider, p, depth)) return;
    // Both drawing calls read the depth back from this byte, so it is stored first.
    Glissando(s)[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(depth));
    MouseHiddenScope hidden;
    DrawOffWord(s);
    DrawCurve(s);
}
