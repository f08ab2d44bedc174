/*
 * Samples the voice's shaped sum of harmonics at 630 columns, scales it so that the largest
 * deviation fills the screen height, and plots it as dots or, with RealDraw set, as joined lines.
 */
#include "screens/voice/full_screen_view.h"

#include <array>
#include <cmath>

#include "params/settings.h"
#include "platform/keyboard.h"
#include "ui/drawing.h"
#include "screens/voice/waveform_view.h"
#include "synth/rounding.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kColumns = 630;
constexpr int kAxisRow = 240;

}  // namespace

void FullScreenView(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    ClearScreen();
    DrawScreenFrame(9);
    std::array<double, kColumns> points{};
    double peak = 0;
    for (int x = 0; x < kColumns; ++x) {
        PutPixel(x + 5, kAxisRow, 1);
        points[x] = ShapedHarmonicSum(s.bank, s.harmonicCount, x, kColumns);
        peak = std::max(peak, std::fabs(points[x]));
    }
    int previous = 0;
    for (int x = 0; x < kColumns; ++x) {
        // The peak has to be known first, hence the two passes; a value at the positive peak lands
        // on row 240 + 235 = 475.
        const int y = peak == 0 ? 0 : RoundToInt(points[x] / peak * 235.0);
        if (gSettings.RealDraw != 0 && x > 0) {
            LineInColour(x + 4, previous + kAxisRow, x + 5, y + kAxisRow, 10);
        } else {
            PutPixel(x + 5, y + kAxisRow, 10);
        }
        previous = y;
    }
    // Any key ends the view; an extended key is read whole.
    if (ReadKey() == 0) ReadKey();
}
