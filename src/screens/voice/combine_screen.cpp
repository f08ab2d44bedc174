/*
 * Mixes two voices into one, with a phase and a volume slider for each, and shows their average as
 * a curve and a spectrum while feeding it to the test tone. Slider changes touch only the screen's
 * own copies of the waves; the parameter set is written when the user combines, and then the
 * destination voice is replaced. The rounded average in sumPlot_ is the shared result: ShowAverage
 * fills it, and the tone, the spectrum and the final combination all read it. Leaving by Escape or
 * Exit skips the combination.
 */
#include "screens/voice/combine_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "audio/sound_driver.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "screens/screen_state.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/voice_operations.h"
#include "screens/voice/waveform_view.h"
#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/preview_toggle.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kWaveRow = 130;  // centre row of the two voice boxes
constexpr int kSumRow = 345;   // centre row of the sum box
constexpr int kExitX = 15, kExitY = 455;
const PreviewToggleSpec kPreview{7, 132, 452, ToggleLabel::Preview};
const PushButtonSpec kCombineButton{1, "Combine Vcs.", 55, 452, 11, 53, 452, 120, 465, SmallFont, 4, false};

using Period = std::array<double, 256>;

// One period of the voice, scaled to the peak 80 (flat when silent).
Period VoiceWavePeriod(int voice) {
    const HarmonicBank bank = CarrierBank(gParams, voice);
    const int count = HarmonicLimit(gParams);
    Period g{};
    double peak = 0;
    for (int n = 0; n < 256; ++n) {
        g[n] = ShapedHarmonicSum(bank, count, n, 256);
        peak = std::max(peak, std::fabs(g[n]));
    }
    // Both voices get the same peak, so their balance in the mix is set by the volume sliders and
    // not by their original loudness. A silent voice skips the division by zero.
    for (double& v : g) v = peak == 0 ? 0 : v / peak * 80;
    return g;
}

// A phase slider: pixel 64 is 0, about two samples a pixel, -128 at the left end.
SliderSpec PhaseSlider(int x0) {
    SliderSpec s;
    s.x0 = x0;
    s.width = 129;
    s.y = 230;
    s.top = 225;
    s.bottom = 235;
    s.left = x0;
    s.right = x0 + 126;
    s.defaultOffset = 64;
    s.thumbHalfHeight = 8;
    s.offColour = 10;
    s.valueAt = [](int p) {
        // Pixel 64 gives 128 - 128 = 0. Pixel 65 gives 129 - 128 = 1, raised to 2 so that offsetOf
        // returns exactly (2 + 128) / 2 = 65; a phase of 1 would land on 64.5, between two pixels.
        const int q = RoundToInt(p * 255 / 128.0) - 128;
        return q > 0 ? q + 1 : q;
    };
    s.offsetOf = [](int phase) { return RoundToInt((phase + 128) * 128 / 256.0); };
    return s;
}

// A volume slider: 124 at the top of the track, 0 at its centre, -128 at its bottom.
SliderSpec VolumeSlider(int x) {
    SliderSpec s;
    s.vertical = true;
    s.x0 = x;
    s.width = 64;
    s.y = 81;
    s.top = 82;
    s.bottom = 145;
    s.left = x - 5;
    s.right = x + 5;
    s.defaultOffset = 1;
    s.centreTick = true;
    s.centreTickHalf = 2;
    s.thumbHalfHeight = 5;
    s.offColour = 10;
    // Steps of 4 a pixel: row 1 gives 124, row 32 gives 0 and row 64 gives -128. The opening
    // volume of 127 lies between two steps and is drawn at row 0.
    s.valueAt = [](int r) { return 128 - 4 * r; };
    s.offsetOf = [](int volume) { return RoundToInt((128 - volume) * 64 / 256.0); };
    return s;
}

// One of the two voices with its mixing settings.
struct MixedVoice {
    int voice;
    int column;  // screen column of sample 0
    SliderSpec phaseSlider;
    SliderSpec volumeSlider;
    int phase = 0;
    int volume = 127;
    Period wave{};

    // A positive phase delays the wave. Adding 256 keeps the index in range, as % can be negative:
    // n 10 with phase 20 gives -10 + 256 = 246. A negative volume turns the wave upside down.
    double At(int n) const { return wave[((n - phase) % 256 + 256) % 256] * volume / 128.0; }
};

// A curve of 256 plotted rows, as pixels or as joined segments.
template <typename RowOf>
void DrawCurve(int firstColumn, int centreRow, RowOf rowOf, int colour) {
    const bool segments = gSettings.RealDraw != 0;
    for (int n = 0; n < 256; ++n) {
        const int x = n + firstColumn;
        if (!segments) {
            PutPixel(x, rowOf(n) + centreRow, colour);
        } else if (n > 0) {
            LineInColour(x - 1, rowOf(n - 1) + centreRow, x, rowOf(n) + centreRow, colour);
        }
    }
}

class CombineScreen final : public PolledScreen {
public:
    CombineScreen(int source, int destination)
        : source_{source, 15, PhaseSlider(65), VolumeSlider(286)},
          destination_{destination, 326, PhaseSlider(376), VolumeSlider(597)} {}

    void FullRedraw() override;
    PassResult Poll(const PassInput& in) override;
    int HelpTopic() const override { return 6; }
    // The voice numbers are fixed at construction, so a lower voice limit can put either of them
    // out of range.
    bool StillValid() const override {
        return source_.voice <= VoiceLimit(gParams) && destination_.voice <= VoiceLimit(gParams);
    }
    PassResult OnEscape() override { return Finish(false); }
    // Enter returns the edit flag, which the right mouse button sets just before calling this.
    PassResult OnEnter() override {
        Combine();
        return Finish(combineAndEdit_);
    }
    // The test tone would otherwise go on sounding after the screen is gone.
    void OnLeave() override { StopPlayback(); }

private:
    static PassResult Finish(bool edit) { return PassResult::Leave(edit ? 1 : 0); }
    void DrawWave(const MixedVoice& m, int colour) {
        MouseHiddenScope hidden;
        DrawCurve(m.column, kWaveRow, [&m](int n) { return RoundToInt(m.At(n)); }, colour);
    }
    void DrawWords();
    void DrawLabels();
    void ShowAverage();
    void DrawSpectrum();
    bool MixingSliders(MixedVoice& m, const PointerState& p);
    void Combine();
    PassResult Keys(const ScreenKey& key);

    MixedVoice source_;
    MixedVoice destination_;
    // Whole-number heights within 80 of the centre, exactly as last drawn; ShowAverage also needs
    // them to erase the old curve.
    std::array<int, 256> sumPlot_{};
    HotControl hot_;
    bool titleHot_ = false;
    bool combineAndEdit_ = false;
};

void CombineScreen::DrawWords() {
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawTextToggle(15, 430, "REALDRAW", gSettings.RealDraw != 0, 11);
    DrawTextToggle(70, 430, "MAXIMIZE", gSettings.Maximize != 0, 11);
}

void CombineScreen::DrawLabels() {
    SmallText(18, 223, "S Phase", 11);
    SmallText(328, 223, "D Phase", 11);
    SmallText(279, 65, "Vol.", 11);
    SmallText(589, 65, "Vol.", 11);
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(110, 35, "Source", 11);
    TextInColour(400, 35, "Destination", 11);
    TextInColour(128, 250, "Sum", 11);
    TextInColour(420, 250, "Spectrum", 11);
    for (const MixedVoice* m : {&source_, &destination_}) {
        std::string number = std::to_string(m->voice);
        // Single digits are padded to two characters so that they line up in the gaps left in the
        // title.
        if (m->voice < 10) number.insert(0, 1, ' ');
        TextInColour(m == &source_ ? 307 : 442, 8, number, 10);
    }
}

void CombineScreen::FullRedraw() {
    combineAndEdit_ = false;
    MarkedVoice = 0;
    BeginScreenRedraw("Combine voice no.   with voice no.", 170);
    // A full redraw starts the mix over: phases return to 0, volumes to 127, and the waves are
    // computed again from the current parameters.
    for (MixedVoice* m : {&source_, &destination_}) {
        m->phase = 0;
        m->volume = 127;
        m->wave = VoiceWavePeriod(m->voice);
    }
    sumPlot_.fill(0);
    DrawFrame(14, 49, 272, 211, 9);
    DrawFrame(325, 49, 583, 211, 9);
    DrawFrame(14, 264, 272, 426, 9);
    for (const MixedVoice* m : {&source_, &destination_}) {
        DrawWave(*m, 10);
        DrawSlider(m->phaseSlider, m->phase);
        DrawSlider(m->volumeSlider, m->volume);
    }
    // Leaves the small font selected, which the first labels of DrawLabels rely on.
    DrawWords();
    DrawLabels();
    ShowAverage();
    DrawPreviewToggle(kPreview, SoundPlaying());
    DrawPushButton(kCombineButton);
    EndScreenRedraw(hot_, titleHot_, kExitX, kExitY);
}

// The average of the two mixed waves, its plot, the test tone and the spectrum.
void CombineScreen::ShowAverage() {
    MouseHiddenScope hidden;
    Period average{};
    double peak = 0;
    for (int n = 0; n < 256; ++n) {
        // Each wave stays within 80, and halving the sum keeps the average there too, so the tone
        // samples fit in a signed byte.
        average[n] = (source_.At(n) + destination_.At(n)) / 2;
        peak = std::max(peak, std::fabs(average[n]));
    }
    if (peak < 0.01) peak = 1;
    // Without Maximize the divisor 80 cancels the factor 80 below and the average is plotted as it
    // is. With it, an average peaking at 40 is doubled to 80. The check above keeps a near-silent
    // mix from being blown up or divided by zero.
    if (gSettings.Maximize == 0) peak = 80;
    // The old curve must be erased before sumPlot_ is overwritten, because its rows are the only
    // record of what is on the screen.
    DrawCurve(15, kSumRow, [this](int n) { return sumPlot_[n]; }, 0);
    for (int n = 0; n < 256; ++n) sumPlot_[n] = RoundToInt(average[n] / peak * 80);
    DrawCurve(15, kSumRow, [this](int n) { return sumPlot_[n]; }, 10);
    TestWaveform tone{};
    for (int n = 0; n < 256; ++n) tone[n] = static_cast<std::int8_t>(sumPlot_[n] & 0xFF);
    SetTestWaveform(tone);
    DrawSpectrum();
}

void CombineScreen::DrawSpectrum() {
    DrawFrame(325, 264, 583, 426, 1);
    Period re{}, im{}, outRe{}, outIm{};
    std::copy(sumPlot_.begin(), sumPlot_.end(), re.begin());
    ForwardTransform(256, re.data(), im.data(), outRe.data(), outIm.data());
    const int count = HarmonicLimit(gParams);
    std::array<double, kMaxHarmonics + 1> m{};
    double peak = 0;
    for (int k = 1; k <= count; ++k) {
        m[k] = std::hypot(outRe[k], outIm[k]);
        if (m[k] < 0.01) m[k] = 0;
        peak = std::max(peak, m[k]);
    }
    if (peak == 0) peak = 1;
    // Whole pixels between harmonics: 64 harmonics stand 4 apart and 128 stand 2 apart, so the
    // last column stays within 256 pixels of the left edge.
    const int spacing = 256 / count;
    for (int k = 1; k <= count; ++k) {
        const int x = 325 + k * spacing;
        // The full-height background line also wipes the previous bar, so the spectrum needs no
        // separate clearing.
        LineInColour(x, 413, x, 279, 1);
        // Bars are relative to the strongest harmonic, which is always 130 pixels high; loudness
        // does not show here.
        const double h = m[k] * 130 / peak;
        if (h > 1) LineInColour(x, 413, x, 413 - RoundToInt(h), 11);
    }
}

// The phase and volume sliders of one voice; true when its wave changed.
bool CombineScreen::MixingSliders(MixedVoice& m, const PointerState& p) {
    for (auto [spec, value] : {std::pair{&m.phaseSlider, &m.phase}, std::pair{&m.volumeSlider, &m.volume}}) {
        const int before = *value;
        if (!Slider(*spec, p, *value)) continue;
        // Slider has already changed the value, but the wave on the screen was drawn with the old
        // one. The old value is put back for the erasing pass, then the new one for the redraw.
        const int after = *value;
        *value = before;
        DrawWave(m, 0);
        *value = after;
        DrawWave(m, 10);
        return true;
    }
    return false;
}

// The destination receives the sine harmonics of the plotted average.
void CombineScreen::Combine() {
    HarmonicBank bank = CarrierBank(gParams, destination_.voice);
    Period plotted{};
    // These are the rounded heights as plotted, so the Maximize scaling is part of what gets
    // converted.
    std::copy(sumPlot_.begin(), sumPlot_.end(), plotted.begin());
    ConvertToSine(bank, HarmonicLimit(gParams), plotted, 0.2);
}

PassResult CombineScreen::Keys(const ScreenKey& key) {
    if (key.None() || key.extended) return PassResult::Stay();
    switch (key.code) {
        case 'D':
            // The boxes are blanked because a curve drawn as pixels is not fully erased by tracing
            // it in segments, nor the reverse, and the setting changes next.
            FillBox(15, 50, 271, 210, 0);
            FillBox(326, 50, 582, 210, 0);
            FillBox(15, 265, 271, 425, 0);
            gSettings.RealDraw = gSettings.RealDraw == 0 ? 1 : 0;
            DrawWords();
            DrawWave(source_, 10);
            DrawWave(destination_, 10);
            ShowAverage();
            return PassResult::Stay();
        case 'M':
            FillBox(15, 265, 271, 425, 0);
            gSettings.Maximize = gSettings.Maximize == 0 ? 1 : 0;
            DrawWords();
            ShowAverage();
            return PassResult::Stay();
        case ' ':
            combineAndEdit_ = true;
            Combine();
            return Finish(true);
        default: return PassResult::Stay();
    }
}

PassResult CombineScreen::Poll(const PassInput& in) {
    const PointerState& p = in.pointer;
    // The average is recomputed only after a change, since it redraws the curve and the spectrum
    // and replaces the tone.
    if (MixingSliders(source_, p)) ShowAverage();
    if (MixingSliders(destination_, p)) ShowAverage();
    if (ExitButton(p, kExitX, kExitY, hot_)) return Finish(false);
    if (PreviewToggle(kPreview, p, hot_)) {
        DrawPreviewToggleLabel(kPreview, ToggleTestTone());
        // Without this wait, a button held down over several passes would switch the tone on and
        // off repeatedly.
        WaitForButtonsUp();
    }
    if (PushButton(kCombineButton, p, hot_)) {
        // The flag has to be set before OnEnter, which passes it on as the screen's result.
        if (RightButton(p)) combineAndEdit_ = true;
        return OnEnter();
    }
    return Keys(in.key);
}

}  // namespace

// True means the user combined and wants to edit the result. False covers both a plain combination
// and leaving without one, so the caller cannot tell those two apart.
bool CombineVoices(int marked, int target) {
    CombineScreen screen(marked, target);
    return RunScreen(screen) != 0;
}
