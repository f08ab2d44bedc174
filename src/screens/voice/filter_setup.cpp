/*
 * Runs the filter screen of one voice: a filter type, an Up and a Down setting, an intensity, and
 * a curve whose levels move the filter between the two settings. The controls write straight into
 * the parameters, so there is nothing to store on leaving. A change ends in ShowResult, which
 * filters the voice's harmonics at the current curve point, draws spectrum and waveform and hands
 * the waveform on as the test tone. It runs at once in real time mode, otherwise Poll runs it when
 * the buttons are up.
 */
#include "screens/voice/filter_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"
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

constexpr int kPoints = 170;       // one period of the filtered waveform
constexpr int kWaveRow = 387;      // its centre row
constexpr int kWaveColumn = 200;
constexpr int kExitX = 20, kExitY = 415;
const PreviewToggleSpec kPreview{7, 20, 428, ToggleLabel::Preview};

// A voice's own amplitudes and phases, harmonics 1..count.
struct HarmonicSet {
    // Both pointers lead into the parameters, not to copies, so a change to the voice's harmonics
    // shows through them at once.
    const std::uint8_t* amplitudes;
    const std::int8_t* phases;
    int count;
};

HarmonicSet CarrierHarmonics(const InstrumentParams& p, int voice) {
    return {p.Harmonics[voice - 1], p.Phases[voice - 1], HarmonicLimit(p)};
}

// The filter with its frequency and second control (byte values 0..255).
struct FilterPosition {
    int type;
    // A double, because a level between the two settings falls between byte values. Gain passes it
    // on divided by 5, so 0..255 becomes 0..51.
    double frequency;
    double second;
    int strength;

    // The filter "off" lets nothing through on this screen.
    double Gain(int k) const { return type == 0 ? 0 : FilterGain(type, k, frequency / 5, second / 5, strength); }
    // Harmonic k is at index k - 1, as in the amplitude and phase arrays.
    std::vector<double> Gains(int count) const {
        std::vector<double> g(count);
        for (int k = 1; k <= count; ++k) g[k - 1] = Gain(k);
        return g;
    }
};

// The filter between the Up (level 0) and the Down settings (level 255).
FilterPosition FilterAtLevel(const InstrumentParams& p, int voice, int level) {
    const std::uint8_t* f = p.VoiceFilter[voice - 1];
    // Level 51 gives t = 0.2, so a frequency going from 100 to 200 stands at 80 + 40 = 120. Type
    // and strength are the same at every level.
    const double t = level / 255.0;
    using namespace FilterBytes;
    return {f[kShape], f[kFirstFrom] * (1 - t) + f[kFirstTo] * t, f[kSecondFrom] * (1 - t) + f[kSecondTo] * t, f[kStrength]};
}

// The filter at point i of the voice's curve; point 0 reads the record's
// byte 2, which belongs to no point.
FilterPosition FilterAtPoint(const InstrumentParams& p, int voice, int point) {
    return FilterAtLevel(p, voice, p.FilterSetups[voice - 1].bytes[CurveBytes::Level(point)]);
}

// One period of the filtered voice as sines, whatever the voice's shape.
std::array<double, kPoints> FilteredWave(const HarmonicSet& h, const std::vector<double>& gains) {
    std::array<double, kPoints> w{};
    for (int i = 0; i < kPoints; ++i) {
        double sum = 0;
        for (int k = 1; k <= h.count; ++k) {
            const double a = h.amplitudes[k - 1] * gains[k - 1];
            // Skipping silent harmonics saves a sine for each point; with the filter off the whole
            // wave stays 0.
            if (a == 0) continue;
            sum += a * std::sin(2 * kPi * i * k / kPoints + h.phases[k - 1] * kPi / 128);
        }
        w[i] = sum;
    }
    return w;
}

double FilteredPeak(const HarmonicSet& h, const std::vector<double>& gains) {
    double peak = 0;
    for (double v : FilteredWave(h, gains)) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Column rule of a row of harmonic bars: x = offset + spacing x k (+ the box's own origin).
struct ResponseColumns {
    int spacing;
    int offset;
};

// The spacing keeps the last harmonic inside the box at each count: 13 x 16 - 6 = 202 and 3 x 64 +
// 6 = 198, before DrawResponse adds its 20 columns.
ResponseColumns ResponseColumnsFor(int count) {
    switch (count) {
        case 32: return {6, 5};
        case 48: return {4, 6};
        case 64: return {3, 6};
        default: return {13, -6};
    }
}

// Here the offset belongs to harmonic 1, since ShowResult multiplies the spacing by k - 1: 16
// harmonics run from column 410 to 560, 64 from 420 to 546.
ResponseColumns SpectrumColumnsFor(int count) {
    switch (count) {
        case 32: return {5, 8};
        case 48: return {3, 13};
        case 64: return {2, 20};
        default: return {10, 10};
    }
}

// The byte offsets of one setting in the filter record.
struct Setting {
    // Doubles as the test for the box to draw in: the drawing code compares it with 0.
    int x0;           // 0 for Up, 390 for Down
    int frequencyByte;
    int secondByte;
};
constexpr Setting kUp{0, FilterBytes::kFirstFrom, FilterBytes::kSecondFrom};
constexpr Setting kDown{390, FilterBytes::kFirstTo, FilterBytes::kSecondTo};

ChoiceListSpec TypeList() {
    ChoiceListSpec l;
    // The place of a text in the list is the type byte Poll stores, so the texts must be added in
    // type order from 0.
    for (int t = 0; t <= 8; ++t) l.texts.emplace_back(FilterShapeText(t));
    l.textX = 264;
    l.textY = 45;
    l.pitch = 14;
    l.barX1 = 260;
    l.barX2 = 380;
    l.barY = 42;
    l.barHeight = 15;
    l.barColour = 1;
    l.textColour = 2;
    l.chosenColour = 10;
    l.backX1 = 260;
    l.backY1 = 42;
    l.backX2 = 380;
    l.backY2 = 169;
    l.left = 260;
    l.right = 380;
    l.top = 43;
    l.bottom = 167;
    l.rightDefault = 0;
    return l;
}

// A frequency or second-control slider of a setting: row 0 or 1.
SliderSpec SettingSlider(const Setting& s, int row) {
    SliderSpec spec = LinearSlider(s.x0 + 60, 160, 60 + 30 * row, 0, 255, 0);
    spec.defaultOffset.reset();  // the right button drags like the left
    spec.top = 55 + 30 * row;
    spec.bottom = spec.top + 12;
    spec.offColour = 10;
    return spec;
}

SliderSpec IntensitySlider() {
    SliderSpec spec = LinearSlider(24, 128, 380, 0, 255, 255);
    spec.top = 372;
    spec.bottom = 388;
    spec.thumbHalfHeight = 7;
    spec.offColour = 10;
    return spec;
}

class FilterSetup final : public PolledScreen {
public:
    explicit FilterSetup(int voice) : v_(voice) {
        const HarmonicSet h = Voice();
        // Gains of 1 measure the unfiltered voice. ShowResult scales by this peak while MAXIMIZE
        // is off, so that the level lost in the filter stays visible.
        referencePeak_ = FilteredPeak(h, std::vector<double>(h.count, 1.0));
    }

    void FullRedraw() override;
    PassResult Poll(const PassInput& in) override;
    int HelpTopic() const override { return 14; }
    bool StillValid() const override { return v_ <= VoiceLimit(gParams); }
    PassResult OnEscape() override { return Leave(); }
    PassResult OnEnter() override { return Leave(); }

private:
    std::uint8_t* Filter() { return gParams.VoiceFilter[v_ - 1]; }
    int Type() { return Filter()[FilterBytes::kShape]; }
    // The byte is stored inverted: 0 means maximize is on.
    bool MaximizeOn() { return Filter()[FilterBytes::kNoMaximize] == 0; }
    EnvelopeRef Curve() { return FilterEnvelope(gParams, v_); }
    HarmonicSet Voice() const { return CarrierHarmonics(gParams, v_); }
    // Used by Escape, Enter, the exit button and F; result_ is still 0 then. The arrow keys return
    // their voice number directly and do not stop the playback here.
    PassResult Leave() {
        StopPlayback();
        return PassResult::Leave(result_);
    }

    void DrawTitle();
    void DrawPanels();
    void DrawIntensity();
    void DrawWords();
    void DrawResponse(const Setting& s);
    // Both responses; a box still showing "Off" is cleared in each of them.
    void DrawResponses() {
        DrawResponse(kDown);
        DrawResponse(kUp);
        clearResponses_ = false;
    }
    void ShowResult();
    // pending_ is set in real time mode as well, where Poll ignores it; switching real time off
    // afterwards therefore brings one more redraw.
    void Changed() {
        if (gSettings.RealTimeOff == 0) ShowResult();
        pending_ = true;
    }
    bool SettingSliders(const Setting& s, const PointerState& p);
    void WaitWhileStill(const PointerState& p);
    PassResult Keys(const ScreenKey& key);
    void ApplyPermanently();

    int v_;
    double referencePeak_ = 0;
    int currentPoint_ = 1;
    // The type the response boxes were last drawn for; Poll needs it to notice a step from "Off"
    // to a real filter.
    int cachedType_ = 0;
    // True while the next DrawResponse must wipe its box first. DrawResponses resets it only after
    // both boxes are done.
    bool clearResponses_ = false;
    bool pending_ = false;
    int result_ = 0;
    // Row offsets of the curve on the screen, kept so that ShowResult can erase exactly those
    // pixels and build the test tone from them.
    std::array<int, kPoints> plotted_{};
    HotControl hot_;
    bool titleHot_ = false;
};

void FilterSetup::DrawTitle() {
    BeginScreenRedraw("Filter setup (no.  )", 234);
    DrawFrame(258, 40, 382, 171, 9);
    std::string number = std::to_string(v_);
    // The leading space keeps a single digit at the right of the two-place gap in the title.
    if (v_ < 10) number.insert(0, 1, ' ');
    TextInColour(371, 8, number, 10);
}

void FilterSetup::DrawPanels() {
    for (const Setting& s : {kUp, kDown}) {
        const int x = s.x0 == 0 ? 19 : 410;
        const int x2 = s.x0 == 0 ? 230 : 621;
        DrawFrame(x, 39, x2, 175, 9);
        // Shares three sides with the frame before it, so it adds just the line between the
        // sliders and the response.
        DrawFrame(x, 120, x2, 175, 9);
        const int lx = s.x0 == 0 ? 25 : 415;
        SmallText(lx, 52, "Freq.", 3);
        SmallText(lx, 76, "BandW", 3);
        SmallText(lx, 84, "  or", 3);
        SmallText(lx, 92, "Phase", 3);
        DrawSlider(SettingSlider(s, 0), Filter()[s.frequencyByte]);
        DrawSlider(SettingSlider(s, 1), Filter()[s.secondByte]);
    }
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(118, 28, "Up", 11);
    TextInColour(505, 28, "Down", 11);
}

void FilterSetup::DrawIntensity() {
    DrawFrame(19, 355, 157, 390, 9);
    DrawSlider(IntensitySlider(), Filter()[FilterBytes::kStrength]);
    SmallText(64, 357, "Intensity", 11);
}

void FilterSetup::DrawWords() {
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawTextToggle(20, 395, "REALTIME", gSettings.RealTimeOff == 0, 11);
    DrawTextToggle(75, 395, "MAXIMIZE", MaximizeOn(), 11);
}

// The current point starts at 1 when the screen opens; the redraw after
// the help keeps the point last grabbed.
void FilterSetup::FullRedraw() {
    hot_.Reset();
    clearResponses_ = Type() != 0;
    cachedType_ = Type();
    DrawTitle();
    DrawChoiceList(TypeList(), Type());
    DrawPanels();
    DrawEnvelopeEditor(Curve(), kFilterEnvelopeLayout);
    DrawResponses();
    DrawIntensity();
    DrawFrame(199, 326, 371, 448, 9);
    DrawFrame(399, 326, 571, 448, 9);
    // With all offsets at 0 the erasing in ShowResult touches nothing but the centre row.
    plotted_.fill(0);
    ShowResult();
    DrawWords();
    DrawPreviewToggle(kPreview, SoundPlaying());
    EndScreenRedraw(hot_, titleHot_, kExitX, kExitY);
}

// Draws the gain of each harmonic at one end of the filter's travel, taking the setting's own
// bytes and ignoring the curve.
void FilterSetup::DrawResponse(const Setting& s) {
    MouseHiddenScope hidden;
    const bool up = s.x0 == 0;
    if (Type() == 0) {
        if (up) FillBox(21, 122, 228, 174, 0); else FillBox(411, 122, 619, 174, 0);
        SetTextStyle(SmallFont, HorizDir, 5);
        const int x = up ? 111 : 508;
        TextInColour(x, 138, "Off", 11);
        // A second copy one column to the right makes the word bolder.
        TextInColour(x + 1, 138, "Off", 11);
        return;
    }
    if (clearResponses_) {
        if (up) FillBox(21, 122, 228, 169, 0); else FillBox(411, 122, 619, 169, 0);
    }
    const FilterPosition pos{Type(), static_cast<double>(Filter()[s.frequencyByte]),
                             static_cast<double>(Filter()[s.secondByte]), Filter()[FilterBytes::kStrength]};
    const int count = HarmonicLimit(gParams);
    const ResponseColumns columns = ResponseColumnsFor(count);
    SetTextStyle(DefaultFont, HorizDir, 1);
    for (int k = 1; k <= count; ++k) {
        const int x = s.x0 + columns.offset + columns.spacing * k + 20;
        const double r = pos.Gain(k);
        // Painting the full column first removes the old bar, so a moving slider needs no clearing
        // of the box. A gain of 1 then gives a bar 35 rows high.
        LineInColour(x, 123, x, 159, 1);
        if (r != 0) LineInColour(x, 159 - RoundToInt(r * 35), x, 159, 11);
        if (k % 5 == 0) LineInColour(x, 161, x, 162, 2);
        if (k % 10 == 0) {
            // Every tenth harmonic gets a longer mark over the short one just drawn, and its
            // number.
            LineInColour(x, 161, x, 164, 10);
            DrawNumber3(x - 11, 163, k, 2);
        }
    }
}

// The filtered spectrum and one period of the filtered waveform at the
// current point of the curve.
void FilterSetup::ShowResult() {
    MouseHiddenScope hidden;
    const HarmonicSet h = Voice();
    const std::vector<double> gains = FilterAtPoint(gParams, v_, currentPoint_).Gains(h.count);
    double scale = 0;
    if (MaximizeOn()) {
        // The sum of the filtered amplitudes is the most the wave can reach, so the curve stays
        // within 60 rows of its centre.
        for (int k = 1; k <= h.count; ++k) scale += gains[k - 1] * h.amplitudes[k - 1];
    } else {
        // Leaves headroom: a wave as high as the unfiltered peak reaches 120 / 1.25 / 2 = 48 rows.
        scale = referencePeak_ * 1.25;
    }
    // A silent voice or the filter "off" sums to 0; dividing by 1 instead plots a flat line.
    if (scale == 0) scale = 1;
    const std::array<double, kPoints> w = FilteredWave(h, gains);
    for (int i = 0; i < kPoints; ++i) {
        const int y = RoundToInt(w[i] * 120 / scale) / 2;
        // The old pixel goes before the new one is set, as both may be the same pixel.
        PutPixel(i + kWaveColumn, plotted_[i] + kWaveRow, 0);
        PutPixel(i + kWaveColumn, y + kWaveRow, 10);
        plotted_[i] = y;
    }
    TestWaveform tone{};
    for (int q = 0; q < 256; ++q) {
        // Stretches 170 points over 256 samples; the last, q = 255, reads point 169, still inside
        // the array. The mask and the cast return a negative offset unchanged: -10 becomes 246 and
        // then -10 again.
        tone[q] = static_cast<std::int8_t>(plotted_[RoundToInt(q / 256.0 * kPoints)] & 0xFF);
    }
    SetTestWaveform(tone);
    const ResponseColumns columns = SpectrumColumnsFor(h.count);
    for (int k = 1; k <= h.count; ++k) {
        const int x = (k - 1) * columns.spacing + columns.offset + 400;
        LineInColour(x, 437, x, 332, 1);
        const double r = gains[k - 1];
        // The bar is the filtered amplitude, the dot below it in the code the gain alone:
        // amplitude 51 at gain 0.5 gives a bar of 10 rows and a dot at 50. The dot comes last so
        // that a bar cannot cover it.
        const int bar = RoundToInt(h.amplitudes[k - 1] * r / 255 * 100);
        if (bar != 0) LineInColour(x, 437 - bar, x, 437, 11);
        const int g = RoundToInt(r * 100);
        if (g != 0) PutPixel(x, 437 - g, 14);
    }
}

// Waits while the pointer rests on the same pixel with a button down, so
// that a held button does not repeat the action.
void FilterSetup::WaitWhileStill(const PointerState& p) {
    for (;;) {
        const PointerState now = ReadPointer();
        // A close request ends the wait too; otherwise a button held still would keep the loop
        // running.
        if (!AnyButton(now) || now.x != p.x || now.y != p.y || CloseRequested()) return;
    }
}

bool FilterSetup::SettingSliders(const Setting& s, const PointerState& p) {
    bool changed = false;
    // Both sliders are tried on every call, so the second is not skipped when the first has
    // changed.
    if (Slider(SettingSlider(s, 0), p, Filter()[s.frequencyByte])) changed = true;
    if (Slider(SettingSlider(s, 1), p, Filter()[s.secondByte])) changed = true;
    if (!changed) return false;
    Changed();
    // Only this setting's box is redrawn, as the other response does not depend on these two
    // bytes.
    DrawResponse(s);
    WaitWhileStill(p);
    return true;
}

// Writes the filter into the voice's harmonics and scales them so that the strongest becomes 255.
// Amplitudes 200 and 100 with gains 0.5 and 0.25 give 200 and 50, stored as 255 and 64. Harmonics
// above the current limit are left alone.
void FilterSetup::ApplyPermanently() {
    const HarmonicSet h = Voice();
    const std::vector<double> gains = FilterAtLevel(gParams, v_, gParams.FilterSetups[v_ - 1].bytes[CurveBytes::Level(0)]).Gains(h.count);
    double largestGain = *std::max_element(gains.begin(), gains.end());
    // Avoids a division by 0 when the filter blocks everything; the products are then 0 too and
    // the peak test returns.
    if (largestGain == 0) largestGain = 1;
    // The products are collected apart because h points at the very amplitudes the last loop
    // overwrites; the peak has to be known before the first one is stored.
    std::vector<double> a(h.count);
    for (int k = 1; k <= h.count; ++k) a[k - 1] = h.amplitudes[k - 1] / largestGain * gains[k - 1];
    const double peak = *std::max_element(a.begin(), a.end());
    if (peak == 0) return;  // nothing sounds through the filter: the voice keeps its harmonics
    for (int k = 1; k <= h.count; ++k) {
        const int amplitude = RoundToInt(a[k - 1] * 255 / peak);
        gParams.Harmonics[v_ - 1][k - 1] = static_cast<std::uint8_t>(amplitude);
        // A harmonic that rounds to 0 loses its phase as well.
        if (amplitude == 0) gParams.Phases[v_ - 1][k - 1] = 0;
    }
}

PassResult FilterSetup::Keys(const ScreenKey& key) {
    if (key.None()) return PassResult::Stay();
    if (key.extended) {
        const int count = VoiceLimit(gParams);
        if (key.code == kScanLeft) {
            // Wraps round at both ends: left from voice 1 goes to the last voice, right from the
            // last one to voice 1.
            result_ = v_ == 1 ? count : v_ - 1;
            return PassResult::Leave(result_);
        }
        if (key.code == kScanRight) {
            result_ = v_ >= count ? 1 : v_ + 1;
            return PassResult::Leave(result_);
        }
        return PassResult::Stay();
    }
    switch (key.code) {
        case 'R':
            gSettings.RealTimeOff = gSettings.RealTimeOff == 0 ? 1 : 0;
            DrawWords();
            return PassResult::Stay();
        case 'M':
            Filter()[FilterBytes::kNoMaximize] = Filter()[FilterBytes::kNoMaximize] == 0 ? 1 : 0;
            DrawWords();
            // The switch changes the scale of the plot, so the result is redrawn whatever the real
            // time mode.
            ShowResult();
            return PassResult::Stay();
        case 'F':
            // The type must still be set here, since the gains depend on it. It goes to 0
            // afterwards so that the filter does not act a second time on harmonics that already
            // contain it.
            ApplyPermanently();
            Filter()[FilterBytes::kShape] = 0;
            return Leave();
        default: return PassResult::Stay();
    }
}

PassResult FilterSetup::Poll(const PassInput& in) {
    const PointerState& p = in.pointer;
    // The list works on an int copy; the record holds a byte and is written only after a choice.
    int type = Type();
    if (ChoiceList(TypeList(), p, type)) {
        Filter()[FilterBytes::kShape] = static_cast<std::uint8_t>(type);
        if (type != cachedType_) {
            // Only a step from "Off" to a filter leaves a word to wipe. The opposite step needs no
            // flag, as DrawResponse clears the box itself for type 0.
            clearResponses_ = cachedType_ == 0 && type != 0;
            DrawResponses();
            ShowResult();
            cachedType_ = type;
        }
    }
    SettingSliders(kUp, p);
    SettingSliders(kDown, p);
    EnvelopeHooks hooks;
    hooks.changed = [this] { InCopyMode([this] { Changed(); }); };
    // The grabbed point becomes the one ShowResult filters at, and it stays so after the release.
    hooks.grabbed = [this](int point) { currentPoint_ = point; };
    if (HandleEnvelopeEditor(Curve(), kFilterEnvelopeLayout, p, hooks)) pending_ = true;
    if (Slider(IntensitySlider(), p, Filter()[FilterBytes::kStrength])) {
        Changed();
        // The intensity enters the gains of both settings, so both boxes follow.
        DrawResponses();
    }
    if (ExitButton(p, kExitX, kExitY, hot_)) return Leave();
    if (PreviewToggle(kPreview, p, hot_)) {
        DrawPreviewToggleLabel(kPreview, ToggleTestTone());
        // Without the wait, a button still held would switch the tone again on the next pass.
        WaitForButtonsUp();
    }
    // Keys come before the pending redraw, so switching real time off with R can trigger that
    // redraw in the same pass.
    const PassResult r = Keys(in.key);
    // With real time off the costly result waits until the buttons are released, so dragging stays
    // quick.
    if (pending_ && gSettings.RealTimeOff != 0 && !AnyButton(p)) {
        ShowResult();
        pending_ = false;
    }
    return r;
}

}  // namespace

int FilterSetupScreen(int voice) {
    // A new object for each call, so the reference peak is measured afresh for the voice and the
    // current point starts at 1.
    FilterSetup screen(voice);
    return RunScreen(screen);
}
