/*
 * Edits the band width effect in place: its switch, its envelope and one flag per voice, all held
 * in gParams. RunScreen drives the page, with FullRedraw painting it from those parameters and
 * Poll handling one pass of input and repainting what changed. The button and press states live in
 * the object because they carry over from one pass to the next.
 */
#include "screens/global/band_width_screen.h"

#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/param_layout.h"
#include "screens/voice_cell.h"
#include "ui/controls.h"
#include "ui/envelope_editor.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kStateX = 350;
constexpr int kFlags = BandWidthBytes::kVoiceFlags;  // voice v's flag at kFlags + v - 1
constexpr int kHelpTopic = 11;

class BandWidth final : public PolledScreen {
public:
    void FullRedraw() override {
        BeginScreenRedraw("Band Width", 270);
        DrawOnOffWord(kStateX, On());
        DrawEnvelopeEditor(BandWidthEnvelope(gParams), kBandWidthEnvelopeLayout);
        const int voices = VoiceLimit(gParams);
        DrawVoiceCellBox(kLargeVoiceCellsExact, voices);
        for (int v = 1; v <= voices; ++v) DrawCell(v);
        // A press begun before the redraw is forgotten, so it cannot carry on over the fresh
        // cells.
        press_ = {};
        EndScreenRedraw(hot_, titleHot_);
    }

    PassResult Poll(const PassInput& in) override {
        PollVoiceCells(kLargeVoiceCellsExact, VoiceLimit(gParams), in.pointer, press_, Flags(),
                       [this](int v) { DrawCell(v); });
        HandleEnvelopeEditor(BandWidthEnvelope(gParams), kBandWidthEnvelopeLayout, in.pointer);
        if (ExitButton(in.pointer, 20, 30, hot_)) return PassResult::Leave(0);
        if (in.key.Is('B')) Toggle();
        if (TitleBarToggle(in.pointer, titleHot_)) {
            Toggle();
            // Without waiting for the release, a button still held could switch the effect again
            // on the next pass.
            WaitForButtonsUp();
        }
        return PassResult::Stay();
    }

    int HelpTopic() const override { return kHelpTopic; }

private:
    // Any non-zero byte counts as on, while Toggle stores only 0 or 1.
    static bool On() { return gParams.BandWidthParams[BandWidthBytes::kOn] != 0; }
    static std::uint8_t* Flags() { return gParams.BandWidthParams + kFlags; }

    static void Toggle() {
        gParams.BandWidthParams[BandWidthBytes::kOn] = On() ? 0 : 1;
        DrawOnOffWord(kStateX, On());
    }

    // Voices count from 1 and flags from 0, so voice 1 reads Flags()[0].
    static void DrawCell(int v) { DrawVoiceCell(gParams, kLargeVoiceCellsExact, v, Flags()[v - 1] != 0); }

    HotControl hot_;
    bool titleHot_ = false;
    VoiceSwitchGridPress press_;
};

}  // namespace

void BandWidthScreen() {
    BandWidth screen;
    RunScreen(screen);
}
