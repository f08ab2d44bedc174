/*
 * Turns a harmonic bank into the curve on the editor's screen and the period of the test tone. A
 * redraw computes 256 points, scales them to pixel offsets, paints the old curve black while
 * drawing the new one, and then passes the offsets on. The state's editorWave links one redraw to
 * the next: it must hold the curve now on screen, because that is what gets erased.
 */
#include "screens/voice/waveform_view.h"

#include <cmath>
#include <cstdlib>

#include "audio/sound_driver.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "ui/drawing.h"
#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kCentreRow = 120;
constexpr int kFirstColumn = 15;

long gRecomputeCount = 0;

bool IsShapeFunction(int shape) { return shape >= 1 && shape <= 7; }

std::array<double, 256> InverseTransformWave(const HarmonicBank& bank, int harmonicCount) {
    std::array<double, 256> re{}, im{}, outRe{}, outIm{};
    for (int k = 1; k <= harmonicCount; ++k) {
        const double a = bank.amplitudes[k - 1];
        const double phi = bank.phases[k - 1] * kPi / 128.0;
        // Each harmonic goes into bin k and, with the imaginary part negated, into its mirror bin
        // 256 - k. That symmetry makes the transform's output real, so outIm can be dropped.
        re[k] = a * std::sin(phi);
        im[k] = a * std::cos(phi);
        re[256 - k] = a * std::sin(phi);
        im[256 - k] = -a * std::cos(phi);
    }
    InverseTransform(256, re.data(), im.data(), outRe.data(), outIm.data());
    return outRe;
}

void DrawTags(int voice) {
    const int v = voice - 1;
    if (gParams.VoiceFilter[v][FilterBytes::kShape] != 0) {
        FillBox(17, 42, 53, 53, 4);
        SmallText(20, 41, "Filter", 10);
    }
    const int transform = gParams.TransformType[v];
    if (transform == 1 || transform == 2) {
        FillBox(17, 42, 43, 53, 4);
        SmallText(20, 41, transform == 1 ? "F M" : "T R", 10);
    }
}

void ReplaceCurve(const PlottedWave& old, const PlottedWave& next, bool asSegments) {
    for (int n = 0; n < 256; ++n) {
        const int x = n + kFirstColumn;
        if (asSegments) {
            if (n == 0) continue;
            // Erasing retraces the old curve, so it must use the mode that curve was drawn in;
            // single black pixels would leave the joins of old segments standing.
            LineInColour(x - 1, old[n - 1] + kCentreRow, x, old[n] + kCentreRow, 0);
            LineInColour(x - 1, next[n - 1] + kCentreRow, x, next[n] + kCentreRow, 10);
        } else {
            PutPixel(x, old[n] + kCentreRow, 0);
            PutPixel(x, next[n] + kCentreRow, 10);
        }
    }
}

}  // namespace

// The editors' own sum: each term divided by 256 and the angle taken as
// 2 pi x n x k / period, the order the editors' pixels depend on (the voice
// cells' sketch, VoiceWaveSum, multiplies in another order and scales once).
double ShapedHarmonicSum(const HarmonicBank& bank, int harmonicCount, int n, int period) {
    const int shape = IsShapeFunction(*bank.shape) ? *bank.shape : 0;
    double sum = 0;
    for (int k = 1; k <= harmonicCount; ++k) {
        const int a = bank.amplitudes[k - 1];
        if (a == 0) continue;
        // Phases count in pi/128, so a stored 64 shifts the harmonic by a quarter period.
        const double x = 2 * kPi * n * k / period + bank.phases[k - 1] * kPi / 128.0;
        sum += a * WaveShape(shape, x, *bank.shapeParam) / 256.0;
    }
    return sum;
}

std::array<double, 256> VoiceWavePoints(const HarmonicBank& bank, int harmonicCount) {
    if (!IsShapeFunction(*bank.shape)) return InverseTransformWave(bank, harmonicCount);
    std::array<double, 256> points{};
    for (int n = 0; n < 256; ++n) points[n] = ShapedHarmonicSum(bank, harmonicCount, n, 256);
    return points;
}

PlottedWave PlotOffsets(const std::array<double, 256>& points) {
    double peak = 0;
    for (double v : points) peak = std::max(peak, std::fabs(v));
    PlottedWave plotted{};
    if (peak == 0) return plotted;
    for (int n = 0; n < 256; ++n) {
        // Dividing by the peak makes the scale of the points irrelevant, so both ways of computing
        // them plot alike. With a peak of 400, a point of -100 becomes -20; the extremes of 80
        // land on rows 40 and 200.
        plotted[n] = static_cast<std::int16_t>(RoundToInt(points[n] / peak * 80.0));
    }
    return plotted;
}

void RedrawWaveform(VoiceEditorState& state, bool withTags, bool asSegments) {
    ++gRecomputeCount;
    // Computed before the pointer is hidden, so that it disappears only for the drawing itself.
    const PlottedWave next = PlotOffsets(VoiceWavePoints(state.bank, state.harmonicCount));
    {
        MouseHiddenScope hidden;
        ReplaceCurve(state.editorWave, next, asSegments);
        // The tags lie where the curve can pass, so they are drawn after it to stay on top.
        if (withTags) DrawTags(state.voice);
    }
    // Must follow ReplaceCurve, which still needs the previous curve to erase it.
    state.editorWave = next;
    state.redrawPending = false;
    SendToTestTone(next);
}

void RedrawWaveform(VoiceEditorState& state) {
    RedrawWaveform(state, true, gSettings.RealDraw != 0);
}

void ClearWaveformBox() {
    MouseHiddenScope hidden;
    FillBox(15, 40, 271, 200, 0);
}

void SendToTestTone(const PlottedWave& wave) {
    TestWaveform bytes{};
    // Offsets from PlotOffsets stay within -80..80 and pass unchanged. A value outside -128..127
    // would wrap: 160 would become -96.
    for (int n = 0; n < 256; ++n) bytes[n] = static_cast<std::int8_t>(wave[n] & 0xFF);
    SetTestWaveform(bytes);
}

long WaveformRecomputeCount() { return gRecomputeCount; }
