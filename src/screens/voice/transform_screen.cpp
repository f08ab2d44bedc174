/*
 * Runs the screen that combines a voice's carrier wave with its modulator wave and shows, measures
 * and plays the result. DrawWaves computes u_ and m_ from the harmonic banks, and ShowResult
 * combines them into r_ and scale_, from which the plot, the test tone, the spectrum and the DC
 * figure are made. After a change to the banks DrawWaves must therefore run before ShowResult, and
 * ConvertResult stores whatever ShowResult computed last. Edits go straight into gParams as they
 * are made.
 */
#include "screens/voice/transform_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "audio/sound_driver.h"
#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "screens/screen_state.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/voice_editor_screen.h"
#include "screens/voice/voice_operations.h"
#include "screens/voice/waveform_view.h"
#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "ui/choice_list.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/envelope_editor.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/preview_toggle.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

using Wave = TransformWave;

// Every wave is scaled to the peak 128 / 2.05, as value / peak x 128 / 2.05
// in that order (the plotted rows round the result).
double ToWavePeak(double value, double peak) { return value / peak * 128 / 2.05; }
// The boxes reach 64 rows to either side of this centre, and a wave scaled to its peak reaches 62
// (128 / 2.05 = 62.4).
constexpr int kWaveRow = 109;             // centre row of the carrier and modulator boxes
constexpr int kResultRow = 409;
constexpr int kCarrierColumn = 20, kModulatorColumn = 360;
constexpr int kExitX = 300, kExitY = 47;
const PreviewToggleSpec kPreview{7, 292, 120, ToggleLabel::Preview};

PushButtonSpec Button(int id, const char* text, int y) { return {id, text, 285, y, 11, 283, y, 350, y + 13, SmallFont, 4, false}; }
const PushButtonSpec kConvertButton = Button(1, "Conv.to Sin.", 62);
const PushButtonSpec kPhaseButton = Button(2, "Chng. Phase", 82);
const PushButtonSpec kExchangeButton = Button(3, " Exchange", 102);

ChoiceListSpec TypeList() {
    ChoiceListSpec l;
    // The order is the stored type: 0, 1 and 2 are the values that TransformResult tests.
    l.texts = {"OFF (No transform)  ", "Frequency Modulation", "Transform           "};
    l.textX = 504;
    l.textY = 348;
    l.pitch = 14;
    l.barX1 = 500;
    l.barX2 = 620;
    l.barY = 345;
    l.barHeight = 15;
    l.barColour = 1;
    l.textColour = 2;
    l.chosenColour = 10;
    l.backX1 = 500;
    l.backY1 = 345;
    l.backX2 = 620;
    l.backY2 = 388;
    l.left = 500;
    l.right = 620;
    l.top = 346;
    l.bottom = 386;
    l.rightDefault = 0;
    return l;
}

SliderSpec MultiplierSlider() {
    SliderSpec s = LinearSlider(498, 128, 410, 0, 255, 0);
    s.defaultOffset.reset();  // the right button drags like the left
    s.top = 403;
    s.bottom = 417;
    s.right = 626;
    s.thumbHalfHeight = 7;
    s.outlineThumb = true;
    s.offColour = 10;
    return s;
}

// One period of a bank, scaled to the peak 128 / 2.05 (flat when silent).
Wave BankWave(const HarmonicBank& bank) {
    const int count = HarmonicLimit(gParams);
    Wave w{};
    double peak = 0;
    // Point 256 closes the period, so the plot fills all 257 columns of the box.
    for (int n = 0; n <= 256; ++n) {
        w[n] = ShapedHarmonicSum(bank, count, n, 256);
        peak = std::max(peak, std::fabs(w[n]));
    }
    // A silent bank has only zeros, and dividing them by 1 keeps the wave flat.
    if (peak == 0) peak = 1;
    for (double& v : w) v = ToWavePeak(v, peak);
    return w;
}

double Peak(const Wave& w) {
    double peak = 0;
    for (double v : w) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Points 0..last of the rows at a column and centre row, joined when REALDRAW is on.
template <typename RowOf>
void PlotRows(int last, int firstColumn, int centreRow, RowOf rowOf, int colour) {
    const bool segments = gSettings.RealDraw != 0;
    for (int n = 0; n <= last; ++n) {
        const int x = n + firstColumn;
        if (!segments) {
            PutPixel(x, rowOf(n) + centreRow, colour);
        } else if (n > 0) {
            LineInColour(x - 1, rowOf(n - 1) + centreRow, x, rowOf(n) + centreRow, colour);
        }
    }
}

// The wave's rows: already scaled (peak 0), or scaled to the peak here.
void PlotWave(const Wave& w, int firstColumn, double peak, int colour) {
    PlotRows(256, firstColumn, kWaveRow,
             [&](int n) { return RoundToInt(peak == 0 ? w[n] : ToWavePeak(w[n], peak)); }, colour);
}

// The read position of frequency modulation wrapped into one period.
double WrappedPosition(double p) { return p - 256 * std::floor(p / 256); }

}  // namespace

// Returns the wave together with the value to scale it by. Frequency modulation gives the wave's
// own peak, so it is drawn at full height. The other types give a fixed 64, so a mix in which the
// two waves partly cancel also looks and plays smaller.
std::pair<Wave, double> TransformResult(int type, int level, int multiplier, const Wave& u, const Wave& m) {
    Wave r{};
    if (type == 1) {
        // Level 128 and multiplier 64 give a depth of 2, so a modulator peak of 62.4 moves the
        // read position by about 125 of the 256 points.
        const double depth = level / 4096.0 * multiplier;
        for (int n = 0; n <= 256; ++n) {
            // Reads the carrier at a shifted, fractional position: n = 250 with a shift of 10.25
            // gives 260.25, wrapped to 4.25, which blends 0.75 of u[4] with 0.25 of u[5].
            const double p = WrappedPosition(n + m[n] * depth);
            const int i = static_cast<int>(std::floor(p));
            const double f = p - i;
            // The remainder is needed on both indices: position 255.5 blends u[255] with u[0], and
            // a tiny negative position can wrap to exactly 256.
            r[n] = u[i % 256] * (1 - f) + u[(i + 1) % 256] * f;
        }
        const double peak = Peak(r);
        // The caller divides by this value, so a silent result reports 1.
        return {r, peak == 0 ? 1 : peak};
    }
    // A level of 64 mixes three quarters carrier with one quarter modulator. With the transform
    // off the carrier passes through unchanged.
    for (int n = 0; n <= 256; ++n) r[n] = type == 2 ? (u[n] * (256 - level) + m[n] * level) / 256 : u[n];
    return {r, 64};
}

namespace {

class TransformScreenImpl final : public PolledScreen {
public:
    explicit TransformScreenImpl(int voice) : v_(voice) {}

    void FullRedraw() override;
    PassResult Poll(const PassInput& in) override;
    int HelpTopic() const override { return 13; }
    bool StillValid() const override { return v_ <= VoiceLimit(gParams); }
    PassResult OnEscape() override { return PassResult::Leave(0); }
    PassResult OnEnter() override { return PassResult::Leave(0); }
    void OnLeave() override { StopPlayback(); }

private:
    std::uint8_t& Type() { return gParams.TransformType[v_ - 1]; }
    std::uint8_t& Multiplier() { return gParams.TransformScale[v_ - 1]; }
    EnvelopeRef Curve() { return TransformEnvelope(gParams, v_); }
    // The level at the curve point grabbed last, or at point 2 after a full redraw; the multiplier
    // then sets how deep it acts.
    int CurrentLevel() const { return gParams.Transforms[v_ - 1].bytes[CurveBytes::Level(currentPoint_)]; }

    void DrawWaves();
    void ShowResult();
    void DrawSpectrum();
    void DrawDcLevel();
    // With REALTIME on the result follows the curve at once. Otherwise pending_ leaves it to Poll,
    // once the envelope editor has returned.
    void CurveChanged() {
        pending_ = true;
        if (gSettings.RealTimeOff == 0) ShowResult();
    }
    bool ModulatorBox(const PointerState& p);
    void Exchange();
    void ConvertResult();
    void ChangePhase();

    int v_;
    Wave u_{}, m_{}, r_{};
    double scale_ = 64;
    int currentPoint_ = 2;
    bool pending_ = false;
    bool modulatorHover_ = false;
    HotControl hot_;
    bool titleHot_ = false;
};

void TransformScreenImpl::DrawWaves() {
    MouseHiddenScope hidden;
    DrawFrame(19, 44, 277, 174, 9);
    DrawFrame(359, 44, 617, 174, 9);
    DrawFrame(19, 344, 277, 474, 9);
    FillBox(20, 45, 276, 173, 0);
    FillBox(360, 45, 616, 173, 0);
    u_ = BankWave(CarrierBank(gParams, v_));
    m_ = BankWave(ModulatorBank(gParams, v_));
    // A peak of 0 tells PlotWave that the wave is already scaled, as BankWave returns it.
    PlotWave(u_, kCarrierColumn, 0, 10);
    PlotWave(m_, kModulatorColumn, 0, 14);
}

void TransformScreenImpl::FullRedraw() {
    pending_ = false;
    currentPoint_ = 2;
    BeginScreenRedraw("Transform", 270);
    DrawFrame(0, 0, 639, 20, 9);
    DrawFrame(498, 343, 622, 390, 9);
    DrawSlider(MultiplierSlider(), Multiplier());
    DrawWaves();
    // DrawWaves has just painted the frame in its resting colour. The flag must agree, or a
    // pointer already inside the box would not light the frame again.
    modulatorHover_ = false;
    DrawEnvelopeEditor(Curve(), kTransformEnvelopeLayout);
    DrawChoiceList(TypeList(), Type());
    ShowResult();
    for (const PushButtonSpec* b : {&kConvertButton, &kPhaseButton, &kExchangeButton}) DrawPushButton(*b);
    DrawPreviewToggle(kPreview, SoundPlaying());
    EndScreenRedraw(hot_, titleHot_, kExitX, kExitY);
}

// The result at the current point of the depth curve, its spectrum and its mean.
void TransformScreenImpl::ShowResult() {
    MouseHiddenScope hidden;
    std::tie(r_, scale_) = TransformResult(Type(), CurrentLevel(), Multiplier(), u_, m_);
    FillBox(20, 345, 276, 473, 0);
    TestWaveform tone{};
    std::array<int, 256> rows{};
    for (int n = 0; n < 256; ++n) {
        // One rounded value serves as both plot row and test tone sample. It stays within -62 to
        // 62, so it fits a signed byte unchanged.
        rows[n] = RoundToInt(ToWavePeak(r_[n], scale_));
        tone[n] = static_cast<std::int8_t>(rows[n] & 0xFF);
    }
    SetTestWaveform(tone);
    PlotRows(255, 20, kResultRow, [&](int n) { return rows[n]; }, 10);
    DrawSpectrum();
    DrawDcLevel();
}

void TransformScreenImpl::DrawSpectrum() {
    DrawFrame(291, 343, 493, 475, 9);
    std::array<double, 256> re{}, im{}, outRe{}, outIm{};
    // The transform takes exactly one period, so the closing point 256 is left out.
    std::copy(r_.begin(), r_.begin() + 256, re.begin());
    ForwardTransform(256, re.data(), im.data(), outRe.data(), outIm.data());
    std::array<double, 65> a{};
    double peak = 0;
    // Starts at 1 because harmonic 0 is the mean, which DrawDcLevel shows separately.
    for (int k = 1; k <= 64; ++k) {
        a[k] = std::hypot(outRe[k], outIm[k]);
        peak = std::max(peak, a[k]);
    }
    if (peak == 0) peak = 1;
    for (int k = 1; k <= 64; ++k) {
        const int x = 3 * k + 293;
        LineInColour(x, 473, x, 345, 1);
        // The strongest harmonic is 128 rows high, from row 473 up to 345; the others are relative
        // to it.
        const double h = a[k] / peak * 128;
        if (h > 1) LineInColour(x, 473, x, 473 - RoundToInt(h), 10);
    }
}

void TransformScreenImpl::DrawDcLevel() {
    double sum = 0;
    for (int n = 0; n < 256; ++n) sum += r_[n];
    // The mean as a fraction of 64: a mean of 16 gives 0.25 and is shown as 25. The figure has no
    // sign, so a negative mean is told by its colour.
    const double dc = sum / 256 / 128 * 2;
    FillBox(500, 450, 540, 470, 1);
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(500, 456, "DC=", 11);
    DrawNumber3(515, 456, RoundToInt(std::fabs(dc) * 100), dc >= 0 ? 15 : 11);
}

// The hover frames of the modulator box; a press opens the modulator's editor.
bool TransformScreenImpl::ModulatorBox(const PointerState& p) {
    const bool inside = p.x >= 360 && p.x <= 616 && p.y >= 45 && p.y <= 173;
    // The frames are redrawn only when the pointer enters or leaves, not on every pass.
    if (inside != modulatorHover_) {
        MouseHiddenScope hidden;
        DrawFrame(359, 44, 617, 174, inside ? 11 : 9);
        DrawFrame(358, 43, 618, 175, inside ? 11 : 0);
        modulatorHover_ = inside;
    }
    return inside && AnyButton(p);
}

void TransformScreenImpl::Exchange() {
    const int v = v_ - 1;
    // Swaps the whole arrays, so harmonics above the current count move too. The transform type,
    // its curve and the multiplier stay, and a second exchange restores the first state.
    std::swap_ranges(gParams.Harmonics[v], gParams.Harmonics[v] + kMaxHarmonics, gParams.ModHarmonics[v]);
    std::swap_ranges(gParams.Phases[v], gParams.Phases[v] + kMaxHarmonics, gParams.ModPhases[v]);
    std::swap(gParams.VoiceShape[v], gParams.ModShape[v]);
    std::swap(gParams.VoiceShapeParam[v], gParams.ModShapeParam[v]);
}

void TransformScreenImpl::ConvertResult() {
    HarmonicBank bank = CarrierBank(gParams, v_);
    std::array<double, 256> values{};
    std::copy(r_.begin(), r_.begin() + 256, values.begin());
    ConvertToSine(bank, HarmonicLimit(gParams), values, 0.05);
    // The carrier now holds the transformed wave, so the transform is switched off to keep it from
    // being applied a second time.
    Type() = 0;
}

// Rotates the modulator against the carrier while the pointer moves up and
// down; Enter or a button keeps the shift, Esc restores the phases.
void TransformScreenImpl::ChangePhase() {
    const Wave original = m_;
    const int count = HarmonicLimit(gParams);
    const HarmonicBank bank = ModulatorBank(gParams, v_);
    // A silent modulator has nothing to rotate, so the pointer is not captured.
    if (std::all_of(bank.amplitudes, bank.amplitudes + count, [](std::uint8_t a) { return a == 0; })) return;
    HideMouse();
    ShowResult();
    // Row 128 stands for no shift. Rows are capped at 255, so the shift runs from -128 to 127.
    SetMousePosition(128, 128);
    SetMouseWindow(0, 0, 256, 256);
    int previous = std::min(ReadPointer().y, 255);
    int shift = 0;
    for (;;) {
        const ScreenKey key = PollScreenKey();
        const PointerState p = ReadPointer();
        const int s = std::min(p.y, 255);
        if (s != previous) {
            // Row 138 reads 10 points ahead, so n = 250 takes point 4. Adding 256 before the
            // second remainder keeps the index positive: row 0 at n = 0 gives -128, which becomes
            // 128.
            for (int n = 0; n <= 256; ++n) m_[n] = original[((n + s - 128) % 256 + 256) % 256];
            FillBox(360, 45, 616, 173, 0);
            const double peak = Peak(m_);
            // Passes 1 for a flat wave, because 0 would mean that the wave is already scaled.
            PlotWave(m_, kModulatorColumn, peak == 0 ? 1 : peak, 11);
            ShowResult();
            previous = s;
        }
        // Leaves shift at 0, so the loop below keeps the phases of the harmonics that sound.
        if (key.Is(kKeyEsc) || CloseRequested()) break;
        if (key.Is(kKeyEnter) || AnyButton(p)) {
            shift = s - 128;
            break;
        }
    }
    // Gives the pointer the whole screen back; without this it would stay confined to the corner
    // used for the shift.
    SetMouseWindow(0, 0, 639, 479);
    for (int k = 1; k <= count; ++k) {
        // Moving the wave by some points turns harmonic k by k times as much: a shift of 10 adds
        // 30 to harmonic 3, and a phase of 120 becomes 150, stored as -106. Silent harmonics get
        // phase 0, even after Esc.
        const int phase = bank.amplitudes[k - 1] == 0 ? 0 : bank.phases[k - 1] + k * shift;
        bank.phases[k - 1] = static_cast<std::int8_t>(phase & 0xFF);
    }
    // Otherwise the click that accepted the shift could still be down on the next pass and press a
    // control there.
    WaitForButtonsUp();
}

PassResult TransformScreenImpl::Poll(const PassInput& in) {
    const PointerState& p = in.pointer;
    if (ExitButton(p, kExitX, kExitY, hot_)) return PassResult::Leave(0);
    if (ModulatorBox(p)) {
        StopPlayback();
        RunVoiceEditor(kModulatorEditor);
        // The nested editor has painted over this screen and may have changed the modulator; the
        // full redraw recomputes both waves and the result.
        return PassResult::Redraw();
    }
    EnvelopeHooks hooks;
    hooks.changed = [this] { InCopyMode([this] { CurveChanged(); }); };
    hooks.grabbed = [this](int point) { currentPoint_ = point; };
    if (HandleEnvelopeEditor(Curve(), kTransformEnvelopeLayout, p, hooks)) pending_ = true;
    if (PreviewToggle(kPreview, p, hot_)) {
        DrawPreviewToggleLabel(kPreview, ToggleTestTone());
        WaitForButtonsUp();
    }
    if (pending_ && gSettings.RealTimeOff != 0) {
        // Waits until the envelope editor has returned, so with REALTIME off one redraw covers the
        // changes made during the call.
        ShowResult();
        pending_ = false;
    }
    int type = Type();
    if (ChoiceList(TypeList(), p, type)) {
        Type() = static_cast<std::uint8_t>(type);
        ShowResult();
    }
    if (Slider(MultiplierSlider(), p, Multiplier())) ShowResult();
    if (PushButton(kExchangeButton, p, hot_) || in.key.Is('X')) {
        Exchange();
        DrawWaves();
        ShowResult();
    }
    if (PushButton(kConvertButton, p, hot_) || in.key.Is('F')) {
        ConvertResult();
        // Leaves at once, since the waves on the screen no longer match the stored carrier.
        return PassResult::Leave(0);
    }
    if (PushButton(kPhaseButton, p, hot_) || in.key.Is('P')) {
        ChangePhase();
        // ChangePhase leaves its preview in m_. Building the waves again from the stored phases
        // replaces it, which also brings back the old wave after Esc.
        DrawWaves();
        ShowResult();
        ShowMouse();
    }
    return PassResult::Stay();
}

}  // namespace

void TransformScreen(int voice) {
    TransformScreenImpl screen(voice);
    RunScreen(screen);
}
