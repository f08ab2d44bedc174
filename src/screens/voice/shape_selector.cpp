#include "screens/voice/shape_selector.h"

#include <cmath>

#include "params/settings.h"
#include "screens/voice/editor_drawing.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kPulseShape = 7;

int IconLeft(int s) { return 28 * s + 14; }

int ThumbOffset(int param) { return RoundToInt(param * 30.0 / 255.0); }

void DrawThumb(int offset, int colour) { FillBox(offset + 239, 227, offset + 241, 243, colour); }

}  // namespace

void DrawShapeIcon(const HarmonicBank& bank, int s, bool highlighted) {
    MouseHiddenScope hidden;
    const int left = IconLeft(s);
    FillBox(left, 224, left + 22, 246, 0);
    DrawFrame(left, 224, left + 22, 246, 9);
    const int colour = highlighted ? 10 : 2;
    int previous = 0;
    for (int t = 1; t <= 20; ++t) {
        const int w = t == 20 ? 0 : RoundToInt(WaveShape(s, t / 20.0 * 2 * kPi, *bank.shapeParam) * 10);
        LineInColour(left + t, previous + 235, left + 1 + t, w + 235, colour);
        previous = w;
    }
}

void DrawShapeIcons(const HarmonicBank& bank) {
    for (int s = 0; s < 8; ++s) DrawShapeIcon(bank, s, s == *bank.shape);
}

bool ShapeSelector(VoiceEditorState& state, int x, int y) {
    if (!MouseAnyButton() || x < 15 || x > 238 || y < 225 || y > 245) return false;
    if ((x - 15) % 28 > 20) return false;
    const int s = (x - 15) / 28;
    if (s == *state.bank.shape) return false;
    // A shape from a file outside the eight has no icon to redraw.
    if (*state.bank.shape < 8) DrawShapeIcon(state.bank, *state.bank.shape, false);
    *state.bank.shape = static_cast<std::uint8_t>(s);
    DrawShapeIcon(state.bank, s, true);
    return true;
}

void DrawShapeParamSlider(const HarmonicBank& bank) {
    MouseHiddenScope hidden;
    DrawFrame(240, 235, 270, 235, 9);
    DrawThumb(ThumbOffset(*bank.shapeParam), 10);
}

bool ShapeParamSlider(VoiceEditorState& state, int x, int y) {
    if (!MouseAnyButton() || x < 240 || x > 270 || y < 230 || y > 240) return false;
    const int offset = x - 240;
    const int current = ThumbOffset(*state.bank.shapeParam);
    if (offset == current) return false;
    {
        MouseHiddenScope hidden;
        DrawThumb(current, 0);
        DrawFrame(240, 235, 270, 235, 9);
        DrawThumb(offset, 10);
    }
    *state.bank.shapeParam = static_cast<std::uint8_t>(RoundToInt(offset * 255.0 / 30.0));
    DrawShapeIcon(state.bank, kPulseShape, *state.bank.shape == kPulseShape);
    state.redrawPending = true;
    return *state.bank.shape == kPulseShape && (!MouseAnyButton() || gSettings.RealTimeOff == 0);
}
