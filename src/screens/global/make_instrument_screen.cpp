/*
 * Runs the polled screen that sets the global sound parameters, picks notes on a drawn piano and
 * builds them. FullRedraw paints from gParams, gSettings and the piano's selection; Poll then
 * offers the pointer to the sliders, shortcuts, exit button and piano, next the key, and last the
 * two build buttons, so an earlier control that leaves or redraws ends the pass. A shortcut runs
 * its own screen to the end inside Poll, after which this one is repainted. Enter and "Make
 * Instr." share BuildStep, which asks for a name and passes it to BuildNamedKeys; success there
 * leaves the screen, while a failure shows its message and redraws.
 */
#include "screens/global/make_instrument_screen.h"

#include <string>

#include "audio/preview.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "screens/global/flanger_screen.h"
#include "screens/global/global_modulation_panels.h"
#include "screens/global/instrument_build.h"
#include "screens/global/make_instrument_readouts.h"
#include "screens/global/resonance_screen.h"
#include "screens/global/smoothing_screen.h"
#include "screens/global/band_width_screen.h"
#include "screens/setup/randomize_screen.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/voices_params_screen.h"
#include "screens/build_progress_screen.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/piano_keyboard.h"
#include "ui/screen_runner.h"
#include "ui/text_field.h"

namespace {

constexpr int kHelpTopic = 12;
constexpr int kExitX = 234, kExitY = 320;

PushButtonSpec Button(int id, std::string text, int colour, int textX, int textY, int x1, int y1, int x2, int y2,
                      int size = 4, bool bold = false) {
    // The braces fill PushButtonSpec by position, with textX and textY before the colour, although
    // the parameters take the colour first. Reordering the int members of that struct would still
    // compile and quietly swap coordinates.
    return {id, std::move(text), textX, textY, colour, x1, y1, x2, y2, SmallFont, size, bold};
}

// The voices chart is a button of its own look: its frame around the chart.
const PushButtonSpec kVoicesChartButton = Button(1, "", 11, 0, 0, 10, 240, 130, 333);
const PushButtonSpec kSetupButton = Button(6, "S E T U P", 14, 12, 340, 10, 340, 70, 353, 4, true);
const PushButtonSpec kRandomizeButton = Button(7, "Randomize", 11, 76, 340, 74, 340, 134, 353);
const PushButtonSpec kMakeButton = Button(8, "Make Instr.", 14, 145, 327, 138, 317, 228, 353, 5, true);
const PushButtonSpec kPreviewButton = Button(9, " Preview", 14, 245, 250, 238, 240, 328, 276, 5, true);

int OnOffColour(bool on) { return on ? 14 : 11; }

// The effect shortcuts, their words telling whether the effect is on.
PushButtonSpec EffectButton(int id, const char* onText, const char* offText, bool on, int y) {
    // The box is 13 pixels high and the callers' rows lie 17 apart, so the flanger button at 274
    // ends at 287 and the next one starts at 291.
    return Button(id, on ? onText : offText, OnOffColour(on), 140, y, 138, y, 228, y + 13);
}

// The four effect specs are functions, not constants, because word and colour depend on a switch
// that the effect's own screen can change.
PushButtonSpec ResonanceButton() {
    return EffectButton(2, "Resonance - On", "Resonance - Off", gParams.ResonanceParams[ResonanceBytes::kOn] != 0, 240);
}
PushButtonSpec SmoothingButton() {
    return EffectButton(3, "Smooth/LPF- On", "Smooth/LPF- Off", gParams.SmoothingParams[SmoothingBytes::kOn] != 0, 257);
}
PushButtonSpec FlangerButton() {
    return EffectButton(4, "Flanger   - On", "Flanger   - Off", gParams.FlangerParams[FlangerBytes::kOn] != 0, 274);
}
PushButtonSpec BandWidthButton() {
    return EffectButton(5, "Band Width- On", "Band Width- Off", gParams.BandWidthParams[BandWidthBytes::kOn] != 0, 291);
}

// "Make Instr." and " Preview" are drawn a third time one column left.
void DrawHeavyButton(const PushButtonSpec& b) {
    DrawPushButton(b);
    SetTextStyle(SmallFont, HorizDir, b.size);
    // The style is set again first, so the extra pass has the button's own size whatever style was
    // left behind.
    TextInColour(b.textX - 1, b.textY, b.text, b.colour);
}

// The driver's error, until a key or a mouse button is pressed.
void ShowBuildError(const std::string& message) {
    MouseHiddenScope hidden;
    FillBox(90, 90, 540, 220, 0);
    DrawFrame(92, 92, 538, 218, 12);
    SmallText(100, 120, message.substr(0, 70), 12);
    SmallText(100, 180, "Press a key", 11);
    ShowMouse();
    // A close request also ends the wait; otherwise closing the window would hang on the message.
    while (!KeyPressed() && !MouseAnyButton() && !CloseRequested()) {
    }
    // The key or click that dismissed the message must not reach the screen below, where it could
    // toggle an option or press a button.
    FlushKeyboard();
    WaitForButtonsUp();
}

// One visit to the screen. The parameters live in globals, so the object holds just what the visit
// needs: hover state, the piano's selected keys and the slider helpers' memory.
class MakeInstrumentScreenImpl final : public PolledScreen {
public:
    MakeInstrumentScreenImpl() { glissando_.Reset(); }

    void FullRedraw() override;
    PassResult Poll(const PassInput& in) override;
    int HelpTopic() const override { return kHelpTopic; }
    PassResult OnEnter() override { return BuildStep(false); }
    void OnLeave() override { HideMouse(); }

private:
    void DrawButtons() const;
    void DrawFlangerStar() const;
    void DrawNote() { DrawNoteReadout(piano_.SelectedCount() > 1); }
    void SliderControls(const PointerState& p);
    bool ShortcutButtons(const PointerState& p);
    void PianoControl(const PointerState& p);
    PassResult Keys(const ScreenKey& key);
    PassResult BuildStep(bool preview);
    PassResult BuildNamedKeys(const std::string& name);

    HotControl hot_;
    bool titleHot_ = false;
    PianoKeyboard piano_;
    GlissandoMemory glissando_;
    std::string tremoloRateText_;
};

// Shares the flanger button's text origin and moves the star right with blanks, so it has to be
// drawn after that button. A zero envelope depth shows no star.
void MakeInstrumentScreenImpl::DrawFlangerStar() const {
    if (gParams.FlangerParams[FlangerBytes::kEnvelopeDepth] == 0) return;
    SmallText(140, 274, "        *", 14);
}

void MakeInstrumentScreenImpl::DrawButtons() const {
    MouseHiddenScope hidden;
    DrawPushButton(kVoicesChartButton);
    for (const PushButtonSpec& b : {ResonanceButton(), SmoothingButton(), FlangerButton(), BandWidthButton(),
                                    kSetupButton, kRandomizeButton}) {
        DrawPushButton(b);
    }
    DrawFlangerStar();
    DrawHeavyButton(kMakeButton);
    DrawHeavyButton(kPreviewButton);
}

void MakeInstrumentScreenImpl::FullRedraw() {
    BeginScreenRedraw("Press ENTER to build the instrument", 190);
    hot_.Reset();
    // Comes before the panels and readouts that show the note: a shortcut screen may have changed
    // gParams.Note, as the resonance screen does with its arrow keys.
    UpdateNoteFrequency();
    DrawGlobalEnvelopePanel();
    DrawGlobalGlissandoPanel(glissando_);
    DrawGlobalVibratoPanel();
    DrawGlobalTremoloPanel(tremoloRateText_);
    DrawPianoKeyboard(piano_);
    // The key is selected after the keyboard is painted and before DrawNote, which counts the
    // selected keys to choose its frame.
    SelectPianoKey(piano_, PianoKeyOfNote(gParams.Note));
    DrawNote();
    DrawDependsOnFreqLabel();
    DrawRelativeToReadout();
    DrawVoicesChart();
    DrawSoundLengthPanel();
    DrawButtons();
    EndScreenRedraw(hot_, titleHot_, kExitX, kExitY);
    FlushKeyboard();
}

void MakeInstrumentScreenImpl::SliderControls(const PointerState& p) {
    GlobalEnvelopeControls(p);
    GlobalGlissandoControls(glissando_, p);
    GlobalVibratoControls(p);
    GlobalTremoloControls(tremoloRateText_, p);
    SoundLengthControl(p);
}

// Each shortcut opens its screen at once; this screen is redrawn afterwards.
bool MakeInstrumentScreenImpl::ShortcutButtons(const PointerState& p) {
    struct Shortcut {
        PushButtonSpec button;
        void (*open)();
    };
    // Built afresh on each call because the effect buttons' texts follow the current switches. The
    // functions are stored as plain pointers, so a new shortcut needs a void function without
    // arguments.
    const Shortcut shortcuts[] = {
        {kVoicesChartButton, VoicesParamsScreen}, {ResonanceButton(), ResonanceScreen},
        {SmoothingButton(), SmoothingScreen},     {FlangerButton(), FlangerScreen},
        {BandWidthButton(), BandWidthScreen},     {kSetupButton, SetupScreen},
        {kRandomizeButton, RandomizeScreen},
    };
    for (const Shortcut& s : shortcuts) {
        if (!PushButton(s.button, p, hot_)) continue;
        // Returns when the user leaves the opened screen. The pointer state p is then out of date,
        // hence the immediate return and Poll's redraw.
        s.open();
        return true;
    }
    return false;
}

void MakeInstrumentScreenImpl::PianoControl(const PointerState& p) {
    // A held key at or beyond kPianoKeys is no piano key and would give a meaningless note, so it
    // is dropped before PianoKeyNote.
    if (!PianoKeyboardClick(piano_, p) || piano_.HeldKey >= kPianoKeys) return;
    gParams.Note = static_cast<std::uint8_t>(PianoKeyNote(piano_.HeldKey));
    UpdateNoteFrequency();
    DrawNote();
    // The note shapes the envelope curve just when the decay is nonzero and tied to frequency;
    // otherwise the repaint is skipped.
    if (gParams.DecayDependsOnFreq != 0 && gParams.GlobalDecay != 0) DrawGlobalEnvelopeCurve();
}

PassResult MakeInstrumentScreenImpl::Keys(const ScreenKey& key) {
    // Extended keys carry scan codes, and one of those can equal a letter's number, so they are
    // turned away before the switch.
    if (key.None() || key.extended) return PassResult::Stay();
    MouseHiddenScope hidden;
    switch (key.code) {
        case 'D':
            gParams.DecayDependsOnFreq = gParams.DecayDependsOnFreq != 0 ? 0 : 1;
            DrawDependsOnFreqLabel();
            DrawGlobalEnvelopeCurve();
            break;
        case 'C':
            // This switch sits in gSettings, unlike the other two, which are part of the
            // instrument's parameters.
            gSettings.ConstDuration = gSettings.ConstDuration != 0 ? 0 : 1;
            DrawConstDurationLabel();
            break;
        case 'R':
            gParams.RelativeTo[RelativeToBytes::kOn] = gParams.RelativeTo[RelativeToBytes::kOn] != 0 ? 0 : 1;
            DrawRelativeToReadout();
            break;
        default:
            break;
    }
    return PassResult::Stay();
}

PassResult MakeInstrumentScreenImpl::Poll(const PassInput& in) {
    const PointerState& p = in.pointer;
    SliderControls(p);
    if (ShortcutButtons(p)) return PassResult::Redraw();
    if (ExitButton(p, kExitX, kExitY, hot_)) return PassResult::Leave(0);
    PianoControl(p);
    if (const PassResult r = Keys(in.key); !r.Stays()) return r;
    if (PushButton(kMakeButton, p, hot_)) return BuildStep(false);
    if (PushButton(kPreviewButton, p, hot_)) return BuildStep(true);
    return PassResult::Stay();
}

PassResult MakeInstrumentScreenImpl::BuildStep(bool preview) {
    HideMouse();
    BuildProgressScreen progress;
    // A preview needs no file name, so it branches off before the dialog. Its progress display has
    // covered the screen, hence the redraw.
    if (preview) {
        InstrumentPreview(progress);
        return PassResult::Redraw();
    }
    FillBox(90, 90, 540, 220, 0);
    DrawFrame(92, 92, 538, 218, 9);
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(100, 100, "Enter the path+filemane(max 6 chars) without extension", 11);
    const std::string name = NormalizeSeparators(TextField(180, 140, "", kOutputNameField));
    // An empty name cancels the build and goes back to the screen.
    if (name.empty()) return PassResult::Redraw();
    return BuildNamedKeys(name);
}

PassResult MakeInstrumentScreenImpl::BuildNamedKeys(const std::string& name) {
    KeepRecoveryCopy();
    // Taken once, so the build and the test for several keys below work from the same list.
    const std::vector<int> keys = piano_.SelectedKeys();
    BuildProgressScreen progress;
    const KeysBuildOutcome outcome = BuildKeys(name, keys, progress);
    // Written before the build's failure is examined, and from outcome.rendered rather than the
    // requested keys, so it describes what the build reports as rendered even when the last key
    // failed. The third argument still tells whether several keys were requested.
    const std::string sfzFailure = WriteKeysSfz(name, outcome.rendered, keys.size() > 1, gSettings.WavOutput != 0);
    // One message is shown at most: a failed build takes precedence over a failed SFZ file, and a
    // fixed text stands in when the build gives no message.
    if (outcome.lastFailed) {
        ShowBuildError(outcome.message.empty() ? "cannot write the sample file" : outcome.message);
        return PassResult::Redraw();
    }
    if (!sfzFailure.empty()) {
        ShowBuildError(sfzFailure);
        return PassResult::Redraw();
    }
    return PassResult::Leave(0);
}

}  // namespace

void MakeInstrumentScreen() {
    // Lives for this call alone, so a selection of several keys is gone once the user leaves,
    // while gParams.Note remains.
    MakeInstrumentScreenImpl screen;
    RunScreen(screen);
}
