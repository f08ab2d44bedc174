/*
 * Lets the user redraw a 256-point period on a working copy and shows the spectrum of that copy as
 * it changes. FreehandMode polls pointer and keyboard in one loop: the Pen writes into the copy
 * and reports a change, which makes ShowSpectrum transform the copy and move the bar heads. The
 * state's editorWave serves as the reference for erasing, and Accept stores the drawing back, so
 * Cancel has nothing to undo. SpectrumHeads must match the screen, because old heads are erased
 * from it.
 */
#include "screens/voice/freehand_mode.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "ui/drawing.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/voice_operations.h"
#include "screens/voice/waveform_view.h"
#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kCentreRow = 120;

PushButtonSpec OkButton() { return {1, "OK", 108, 22, 14, 98, 22, 130, 35, SmallFont, 4, true}; }
PushButtonSpec CancelButton() { return {2, "Cancel", 153, 22, 14, 148, 22, 190, 35, SmallFont, 4, true}; }

// Columns 15 to 270 give the indices 0 to 255 and rows 40 to 199 the values -80 to 79, so a point
// that passes this test never indexes outside the wave.
bool InDrawingArea(int x, int y) { return x >= 15 && x <= 270 && y >= 40 && y <= 199; }

// The heads of the live spectrum, remembered per harmonic so that each can
// be erased before it moves.
struct SpectrumHeads {
    std::array<int, kMaxHarmonics> amplitudeOffset{};
    std::array<int, kMaxHarmonics> phaseOffset{};
};

void ShowSpectrum(const VoiceEditorState& s, const PlottedWave& working, SpectrumHeads& heads) {
    std::array<double, 256> re{}, im{}, outRe{}, outIm{};
    for (int n = 0; n < 256; ++n) re[n] = working[n];
    ForwardTransform(256, re.data(), im.data(), outRe.data(), outIm.data());
    std::array<double, kMaxHarmonics + 1> magnitude{};
    double peak = 0;
    for (int k = 1; k <= s.harmonicCount; ++k) {
        magnitude[k] = std::hypot(outRe[k], outIm[k]);
        peak = std::max(peak, magnitude[k]);
    }
    // When every magnitude is zero, dividing by 1 instead of 0 sends each amplitude head to the
    // bottom offset.
    if (peak == 0) peak = 1;
    for (int k = 1; k <= s.harmonicCount; ++k) {
        // g runs from 0 for the peak to 254 for silence: half the peak gives 254 - 127 = 127,
        // which is offset 63 after halving. A magnitude under 1/254 of the peak counts as silent.
        const int g = 254 - static_cast<int>(std::trunc(magnitude[k] / peak * 254));
        const bool silent = g == 254;
        MoveAmplitudeHead(s, k, heads.amplitudeOffset[k - 1], g / 2, silent ? 2 : 10);
        heads.amplitudeOffset[k - 1] = g / 2;
        const double psi = outRe[k] == 0 ? (outIm[k] >= 0 ? kPi / 2 : -kPi / 2) : PointAngle(outRe[k], outIm[k]);
        // Adding 75 puts an angle of pi/2 at the centre: 15 + 75 = 90, which leaves 30 modulo 60.
        // It also keeps the dividend positive for angles down to -pi, so the remainder is a valid
        // offset.
        const int offset = silent ? 30 : (RoundToInt(psi * 30 / kPi) + 75) % 60;
        MovePhaseHead(s, k, heads.phaseOffset[k - 1], offset, offset == 30 ? 2 : 10);
        heads.phaseOffset[k - 1] = offset;
    }
}

// The pen over the working curve. Returns true when the curve changed.
class Pen {
public:
    Pen(PlottedWave& working, const PlottedWave& original) : working_(working), original_(original) {}

    // Forgets the last point, so that the next contact starts a new stroke instead of being joined
    // to the old one by a line.
    void Lift() { last_.reset(); }

    bool Apply(int x, int y, bool erase) {
        if (!InDrawingArea(x, y)) {
            Lift();
            return false;
        }
        const int j = x - 15;
        const int e = y - kCentreRow;
        if (!last_) {
            last_ = Point{j, e};
            return Set(j, e);
        }
        const Point from = *last_;
        last_ = Point{j, e};
        if (from.column == j) return Set(j, erase ? original_[j] : e);
        bool changed = false;
        // The pointer can skip columns between two readings, so the gap is filled in either
        // direction. From column 10, value 0, to column 14, value 8, the columns between get 2, 4
        // and 6. The equal-column case above keeps the divisor from being zero.
        const int step = j > from.column ? 1 : -1;
        for (int i = from.column;; i += step) {
            const double t = static_cast<double>(i - from.column) / (j - from.column);
            const int value = erase ? original_[i] : RoundToInt(from.value + (e - from.value) * t);
            // Set stands first so that it still runs once changed is true.
            changed = Set(i, value) || changed;
            if (i == j) break;
        }
        return changed;
    }

private:
    struct Point {
        int column;
        int value;
    };

    bool Set(int column, int value) {
        if (working_[column] == value) return false;
        MouseHiddenScope hidden;
        PutPixel(column + 15, working_[column] + kCentreRow, 0);
        PutPixel(column + 15, value + kCentreRow, 10);
        working_[column] = static_cast<std::int16_t>(value);
        return true;
    }

    PlottedWave& working_;
    const PlottedWave& original_;
    std::optional<Point> last_;
};

bool Modulator(const VoiceEditorState& s) { return s.edited == EditedBank::Modulator; }

void EnterFreehand(VoiceEditorState& s) {
    s.hot.Reset();
    ClearHarmonicPanelInside(s);
    ClearPhasePanelInside(s);
    MouseHiddenScope hidden;
    SetTextStyle(SmallFont, HorizDir, 4);
    SmallText(125, 205, "FREEHAND", 12);
    if (Modulator(s)) {
        SmallText(56, 25, "ENTER-OK   ESC-Cancel  F1-Help", 14);
    } else {
        DrawPushButton(OkButton());
        DrawPushButton(CancelButton());
    }
    DrawFrame(14, 39, 272, 201, 4);
    DrawFrame(13, 38, 273, 202, 4);
    RedrawWaveform(s, false, false);
    DrawPhaseCentreDots(s);
    DrawHarmonicDigits(s);
    DrawPhaseDigits(s);
}

void Accept(VoiceEditorState& s, const PlottedWave& working, bool smooth) {
    // The bank is computed from the normalised wave, and smoothing works on that new bank, so the
    // order matters.
    s.editorWave = working;
    NormaliseWave(s.editorWave);
    ConvertToSine(s.bank, s.harmonicCount, s.editorWave);
    if (smooth) SmoothBank(s.bank, s.harmonicCount);
}

// After the help: the editor drawn again, the mode's look and the drawing so far.
void ShowModeAgain(VoiceEditorState& s, const PlottedWave& working, SpectrumHeads& heads,
                   const std::function<void()>& redrawScreen) {
    if (redrawScreen) redrawScreen();
    ClearWaveformBox();
    EnterFreehand(s);
    MouseHiddenScope hidden;
    // EnterFreehand has just plotted editorWave, so only the columns where the drawing differs
    // need their pixel moved.
    for (int j = 0; j < 256; ++j) {
        if (working[j] == s.editorWave[j]) continue;
        PutPixel(j + 15, s.editorWave[j] + kCentreRow, 0);
        PutPixel(j + 15, working[j] + kCentreRow, 10);
    }
    // The panels were cleared, so the remembered heads are no longer on the screen.
    heads = SpectrumHeads{};
    ShowSpectrum(s, working, heads);
}

}  // namespace

void FreehandMode(VoiceEditorState& s, int helpTopic, const std::function<void()>& redrawScreen) {
    EnterFreehand(s);
    PlottedWave working = s.editorWave;
    SpectrumHeads heads;
    ShowSpectrum(s, working, heads);
    Pen pen(working, s.editorWave);
    const bool buttons = !Modulator(s);
    while (true) {
        if (buttons) SendToTestTone(working);
        // One reading serves the pen and both buttons. The buttons end at row 35 and drawing
        // starts at row 40, so a click on a button lifts the pen rather than drawing.
        const PointerState pointer = ReadPointer();
        if ((pointer.buttons & 7u) != 0) {
            if (pen.Apply(pointer.x, pointer.y, (pointer.buttons & kRightButton) != 0)) {
                ShowSpectrum(s, working, heads);
            }
        } else {
            pen.Lift();
        }
        const ScreenKey key = PollScreenKey();
        if (!buttons && key.AsksHelp()) {
            OpenHelpTopic(helpTopic);
            ShowModeAgain(s, working, heads, redrawScreen);
            pen.Lift();
            continue;
        }
        if ((buttons && PushButton(CancelButton(), pointer, s.hot)) || key.Is(kKeyEsc)) return;
        if ((buttons && PushButton(OkButton(), pointer, s.hot)) || key.Is(kKeyEnter)) {
            Accept(s, working, false);
            return;
        }
        if (key.Is('I')) {
            Accept(s, working, true);
            return;
        }
    }
}
