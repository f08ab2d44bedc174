/*
 * Edits the smoothing or low-pass bytes of gParams in place: switch, kind, envelope, resonance,
 * highest frequency and the flags of the voices it applies to. FullRedraw paints each part from
 * those bytes, and Poll hands the pass to one control after another, repainting just the readout
 * or word that belongs to a changed value. The two sliders store a position, which
 * LpfResonanceTenths and LpfMaxFrequency turn into the figures shown beside them.
 */
#include "screens/global/smoothing_screen.h"

#include <string>

#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "screens/voice_cell.h"
#include "synth/rounding.h"
#include "ui/choice_list.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/envelope_editor.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kOnOffX = 345;
constexpr int kFlags = SmoothingBytes::kVoiceFlags;             // voice v's flag at kFlags + v - 1
constexpr int kFlangerFlags = FlangerBytes::kVoiceFlags;  // the flanger's flag of voice v at kFlangerFlags + v - 1
constexpr int kHelpTopic = 9;

// Gives direct access to the global bytes, so changes count at once and leaving the screen saves
// nothing further.
std::uint8_t* S() { return gParams.SmoothingParams; }

// " LPF" (entry 0) when byte 2 is set, "Smooth" (entry 1) otherwise.
const ChoiceListSpec kEffectList = EffectSelector(248, 195, " LPF", "Smooth");

// A position stored as twice the thumb's pixel offset on a 128-pixel track.
SliderSpec PositionSlider(int y, int defaultOffset) {
    SliderSpec s;
    s.x0 = 360;
    s.width = 128;
    s.y = y;
    s.top = y - 7;
    s.bottom = y + 7;
    s.thumbHalfHeight = 7;
    s.left = 360;
    // The last column is 360 + 127, one short of the track's width, which holds the stored
    // position to 2 * 127 = 254.
    s.right = 487;
    s.defaultOffset = defaultOffset;
    s.offColour = 10;
    s.valueAt = [](int offset) { return 2 * offset; };
    // An odd stored value is shown at the pixel below it: 171 and 170 both give offset 85. Drawing
    // does not alter the byte.
    s.offsetOf = [](int value) { return value / 2; };
    return s;
}

const SliderSpec kResonanceSlider = PositionSlider(200, 32);  // byte 6, right click 64
const SliderSpec kMaxFreqSlider = PositionSlider(218, 85);    // byte 5, right click 170

}  // namespace

// Position 64 gives 65 / 256 * 99 = 25.1, so 25, read as 2.5. The ends give 0 at position 0 and 99
// at 254.
int LpfResonanceTenths(int position) { return RoundToInt((position / 256.0 + 1.0 / 256.0) * 99.0); }

int LpfMaxFrequency(int position, double sampleRate, double noteFrequency) {
    // Position 0 is the note's own frequency, and 254 stops just short of half the rate. At 44100
    // Hz and a note of 261.63 Hz, position 128 gives 11156 Hz.
    return RoundToInt(position / 256.0 * (sampleRate / 2.0 - noteFrequency) + noteFrequency);
}

namespace {

// Keeps hover and press state between passes; the effect's values themselves are in gParams.
class Smoothing final : public PolledScreen {
public:
    void FullRedraw() override {
        BeginScreenRedraw("Smoothing", 270);
        const int voices = VoiceLimit(gParams);
        DrawVoiceCellBox(kLargeVoiceCells, voices);
        for (int v = 1; v <= voices; ++v) DrawCell(v);
        DrawEnvelopeEditor(SmoothingEnvelope(gParams), kSmoothingEnvelopeLayout);
        DrawOnOffWord(kOnOffX, S()[SmoothingBytes::kOn] != 0);
        DrawMaximize();
        SmallText(206, 200, "Effect:", 11);
        DrawChoiceList(kEffectList, Kind());
        SmallText(310, 194, "LPF Res.", 11);
        DrawSlider(kResonanceSlider, S()[SmoothingBytes::kResonance]);
        DrawResonanceReadout();
        SmallText(310, 212, "LPF Maxf.", 11);
        DrawSlider(kMaxFreqSlider, S()[SmoothingBytes::kMaxFrequency]);
        DrawMaxFreqReadout();
        press_ = {};
        // No exit position is passed, so the button is drawn at the default one. It has to agree
        // with the 20, 30 that Poll tests.
        EndScreenRedraw(hot_, titleHot_);
    }

    PassResult Poll(const PassInput& in) override {
        PollVoiceCells(kLargeVoiceCells, VoiceLimit(gParams), in.pointer, press_, S() + kFlags,
                       [](int v) { DrawCell(v); });
        // No callback is given, since nothing else on this screen is drawn from the curve.
        HandleEnvelopeEditor(SmoothingEnvelope(gParams), kSmoothingEnvelopeLayout, in.pointer);
        if (Slider(kResonanceSlider, in.pointer, S()[SmoothingBytes::kResonance])) DrawResonanceReadout();
        if (Slider(kMaxFreqSlider, in.pointer, S()[SmoothingBytes::kMaxFrequency])) DrawMaxFreqReadout();
        if (in.key.Is('S')) ToggleEffect();
        if (in.key.Is('M')) {
            S()[SmoothingBytes::kMaximize] = S()[SmoothingBytes::kMaximize] != 0 ? 0 : 1;
            DrawMaximize();
        }
        if (ExitButton(in.pointer, 20, 30, hot_)) return PassResult::Leave(0);
        int kind = Kind();
        // The list counts LPF as entry 0 while the byte is nonzero for LPF, so the choice is
        // inverted on the way back, mirroring Kind.
        if (ChoiceList(kEffectList, in.pointer, kind)) S()[SmoothingBytes::kKind] = kind == 0 ? 1 : 0;
        if (TitleBarToggle(in.pointer, titleHot_)) {
            ToggleEffect();
            // A button still held would otherwise toggle the effect again on the next pass.
            WaitForButtonsUp();
        }
        return PassResult::Stay();
    }

    int HelpTopic() const override { return kHelpTopic; }

private:
    static int Kind() { return S()[SmoothingBytes::kKind] != 0 ? 0 : 1; }

    static void ToggleEffect() {
        S()[SmoothingBytes::kOn] = S()[SmoothingBytes::kOn] != 0 ? 0 : 1;
        DrawOnOffWord(kOnOffX, S()[SmoothingBytes::kOn] != 0);
    }

    static void DrawCell(int v) {
        MouseHiddenScope hidden;
        // The "(fl)" mark lights up when the flanger is on as a whole and also for this voice; a
        // voice flag under a switched-off flanger stays grey.
        const bool flanged = gParams.FlangerParams[FlangerBytes::kOn] != 0 && gParams.FlangerParams[kFlangerFlags + v - 1] != 0;
        SetTextStyle(SmallFont, HorizDir, 4);
        TextInColour(CellOriginX(kLargeVoiceCells, v) + 36, CellOriginY(kLargeVoiceCells, v) - 12, "(fl)",
                     flanged ? 2 : 8);
        DrawVoiceCell(gParams, kLargeVoiceCells, v, S()[kFlags + v - 1] != 0);
    }

    static void DrawMaximize() {
        MouseHiddenScope hidden;
        SetTextStyle(TriplexFont, HorizDir, 0);
        TextInColour(20, 210, "MAXIMIZE", S()[SmoothingBytes::kMaximize] != 0 ? 12 : 8);
        // Puts the small font back, so the large one does not carry over into text drawn later
        // without a style of its own.
        SetTextStyle(SmallFont, HorizDir, 4);
    }

    static void DrawResonanceReadout() {
        MouseHiddenScope hidden;
        FillBox(495, 190, 530, 207, 0);
        SetTextStyle(SmallFont, HorizDir, 4);
        // The tenths are split into two digits with a point between: 25 is drawn as 2, a point
        // moved right by a blank, and 5.
        const int n = LpfResonanceTenths(S()[SmoothingBytes::kResonance]);
        DrawNumber(500, 193, n / 10, 11);
        TextInColour(500, 193, " .", 11);
        DrawNumber(510, 193, n % 10, 11);
    }

    static void DrawMaxFreqReadout() {
        MouseHiddenScope hidden;
        FillBox(495, 208, 550, 225, 0);
        // Also depends on the sample rate and the note, but this screen changes neither, so a
        // repaint after a slider move is enough.
        const int hz = LpfMaxFrequency(S()[SmoothingBytes::kMaxFrequency], gSettings.SampleRate, gNoteFrequency);
        SmallText(500, 211, std::to_string(hz) + " Hz", 11);
    }

    HotControl hot_;
    bool titleHot_ = false;
    VoiceSwitchGridPress press_;
};

}  // namespace

void SmoothingScreen() {
    Smoothing screen;
    RunScreen(screen);
}
