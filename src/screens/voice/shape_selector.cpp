/*
 * Draws a row of eight wave icons, makes a clicked icon the bank's shape, and runs the slider of
 * the shape parameter. The icons are computed with the bank's current parameter, so a slider
 * change has to redraw the pulse icon. ShapeSelector and ShapeParamSlider write into the bank and
 * tell the caller by their result whether to recompute the waveform now.
 */
#include "screens/voice/shape_selector.h"

#include <cmath>

#include "params/settings.h"
#include "ui/drawing.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"
#include "ui/graphics.h"
#include "ui/controls.h"
#include "ui/mouse.h"

namespace {

constexpr int kPulseShape = 7;

int IconLeft(int s) { return 28 * s + 14; }

int ThumbOffset(int param) { return RoundToInt(param * 30.0 / 255.0); }

// The pulse shape's parameter: 30 pixels from column 240 at row 235, a
// thumb 17 rows high; no right-button default.
SliderSpec ParamSlider() {
    SliderSpec t;
    t.x0 = 240;
    t.width = 30;
    t.y = 235;
    t.top = 230;
    t.bottom = 240;
    t.left = 240;
    t.right = 270;
    t.thumbHalfHeight = 8;
    t.offColour = 10;
    // One pixel is worth 8.5 units: offset 10 gives 85, and ThumbOffset puts 85 back at 10. Values
    // between two pixels share a thumb position.
    t.valueAt = [](int offset) { return RoundToInt(offset * 255.0 / 30.0); };
    t.offsetOf = ThumbOffset;
    return t;
}

const SliderSpec kParamSlider = ParamSlider();

}  // namespace

void DrawShapeIcon(const VoiceEditorState& state, int s, bool highlighted) {
    const HarmonicBank& bank = state.bank;
    MouseHiddenScope hidden;
    const int left = IconLeft(s);
    FillBox(left, 224, left + 22, 246, 0);
    DrawFrame(left, 224, left + 22, 246, 9);
    // The modulator's editor shows its icons in yellow and grey.
    const bool modulator = state.edited == EditedBank::Modulator;
    const int colour = highlighted ? (modulator ? 14 : 10) : (modulator ? 7 : 2);
    int previous = 0;
    for (int t = 1; t <= 20; ++t) {
        // The last point is forced to 0 so that the trace ends on the base line, where it began.
        const int w = t == 20 ? 0 : RoundToInt(WaveShape(s, t / 20.0 * 2 * kPi, *bank.shapeParam) * 10);
        LineInColour(left + t, previous + 235, left + 1 + t, w + 235, colour);
        previous = w;
    }
}

void DrawShapeIcons(const VoiceEditorState& state) {
    for (int s = 0; s < 8; ++s) DrawShapeIcon(state, s, s == *state.bank.shape);
}

bool ShapeSelector(VoiceEditorState& state, const PointerState& p) {
    const int x = p.x;
    const int y = p.y;
    if (!AnyButton(p) || x < 15 || x > 238 || y < 225 || y > 245) return false;
    // Icons repeat every 28 columns and answer on the 21 inside their frame: x = 35 leaves 20 and
    // counts, x = 36 leaves 21 and falls on the frame.
    if ((x - 15) % 28 > 20) return false;
    const int s = (x - 15) / 28;
    if (s == *state.bank.shape) return false;
    // A shape from a file outside the eight has no icon to redraw.
    if (*state.bank.shape < 8) DrawShapeIcon(state, *state.bank.shape, false);
    *state.bank.shape = static_cast<std::uint8_t>(s);
    DrawShapeIcon(state, s, true);
    return true;
}

void DrawShapeParamSlider(const HarmonicBank& bank) {
    DrawSlider(kParamSlider, *bank.shapeParam);
}

bool ShapeParamSlider(VoiceEditorState& state, const PointerState& p) {
    if (!Slider(kParamSlider, p, *state.bank.shapeParam)) return false;
    DrawShapeIcon(state, kPulseShape, *state.bank.shape == kPulseShape);
    state.redrawPending = true;
    return *state.bank.shape == kPulseShape && (!AnyButton(p) || gSettings.RealTimeOff == 0);
}
