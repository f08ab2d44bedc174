/*
 * Runs the interactive editor for one voice's carrier or modulator bank; the configuration picks
 * the bank, and Carrier() switches the controls that only the carrier has. RunVoiceEditor makes
 * CurrentVoice valid and hands the screen to RunScreen. FullRedraw rebuilds the editor state from
 * CurrentVoice and paints everything, and Poll then handles one pass of pointer and key input.
 * Small edits repaint their own parts, while operations that cover the screen return Redraw.
 * Leaving yields 0 or the number of the voice to edit next.
 */
#include "screens/voice/voice_editor_screen.h"

#include <string>

#include "audio/preview.h"
#include "audio/sound_driver.h"
#include "params/param_layout.h"
#include "screens/voice/take_sample.h"
#include "params/settings.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "screens/screen_state.h"
#include "ui/drawing.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/filter_setup.h"
#include "screens/voice/freehand_mode.h"
#include "screens/voice/full_screen_view.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/modulation_panels.h"
#include "screens/voice/phase_modes.h"
#include "screens/voice/shape_selector.h"
#include "screens/voice/voice_operations.h"
#include "screens/voice/waveform_view.h"
#include "screens/build_progress_screen.h"
#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/preview_toggle.h"
#include "ui/screen_runner.h"

namespace {


PushButtonSpec Button(int id, const char* text, int textX, int textY, int x1, int y1, int x2, int y2,
                      int colour = 11, bool bold = false) {
    return {id, text, textX, textY, colour, x1, y1, x2, y2, SmallFont, 4, bold};
}

const PushButtonSpec kClearButton = Button(1, "Clear", 180, 205, 178, 205, 210, 218);
const PushButtonSpec kPhaseButton = Button(3, "Phase", 215, 205, 213, 205, 245, 218);
const PushButtonSpec kSmoothButton = Button(2, "Smooth", 160, 419, 158, 419, 196, 432);
const PushButtonSpec kConvertButton = Button(4, "Conv.to Sin.", 201, 419, 199, 419, 266, 432);
const PushButtonSpec kTakeSampleButton = Button(5, "Take SMP.", 160, 435, 158, 435, 211, 448);
const PushButtonSpec kFreehandButton = Button(6, "Freehand", 216, 435, 214, 435, 266, 448);
const PushButtonSpec kVoicePreviewButton = Button(19, "Ch.prw.", 201, 451, 199, 451, 236, 464, 15);
const PushButtonSpec kStepButton = Button(8, "L-R+", 243, 451, 241, 451, 265, 464, 12, true);

void DrawFilterWords(int colour) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(560, 453, "Filter", colour);
    SmallText(570, 463, "Setup", colour);
}

void DrawTransformWords(int colour) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(470, 463, "Transf. ", colour);
}

// The "Filter"/"Setup" and "Transf. " buttons: filled blue while the pointer
// is over them (the look of their own), and they fire while a mouse button
// is down.
ButtonArea HoverButton(ButtonBox area, ButtonBox inside, void (*drawWords)(int colour)) {
    // The inside box is one pixel in from the frame on the left, top and right, so the hover fill
    // does not paint over those edges. Both buttons carry id 1, as the Clear button does, so each
    // needs a hover state of its own and cannot share state_.hot. The look captures its arguments
    // by value because the returned object outlives this call.
    ButtonArea b;
    b.id = 1;
    b.hit = area;
    b.drawLook = [inside, drawWords](bool hot) {
        FillBox(inside.x1, inside.y1, inside.x2, inside.y2, hot ? 1 : 0);
        drawWords(hot ? 11 : 12);
    };
    return b;
}

const ButtonArea kFilterButton = HoverButton({545, 447, 625, 475}, {546, 448, 624, 474}, DrawFilterWords);
const ButtonArea kTransformButton = HoverButton({466, 457, 536, 474}, {467, 458, 535, 474}, DrawTransformWords);

class VoiceEditorScreen final : public PolledScreen {
public:
    explicit VoiceEditorScreen(const VoiceEditorConfig& config) : config_(config) {}

    void FullRedraw() override;
    PassResult Poll(const PassInput& input) override;
    int HelpTopic() const override { return config_.helpTopic; }
    void BeforeHelp() override { StopPlayback(); }
    PassResult OnEscape() override { return Leave(0); }
    PassResult OnEnter() override { return PassResult::Stay(); }
    void OnLeave() override { HideMouse(); }
    bool StillValid() const override { return CurrentVoice >= 1 && CurrentVoice <= VoiceCount(); }

private:
    bool Carrier() const { return config_.bank == EditedBank::Carrier; }
    // A filter shape other than 0 blocks the transform screen, and a transform type other than 0
    // blocks the filter setup; see Poll.
    int FilterType() const { return gParams.VoiceFilter[state_.voice - 1][FilterBytes::kShape]; }
    int TransformType() const { return gParams.TransformType[state_.voice - 1]; }
    int VoiceCount() const { return VoiceLimit(gParams); }
    // Wraps from voice 1 to the last voice. The result must not become 0, because as a leave code
    // 0 means that the editor is closed: with 8 voices, voice 1 gives 8 and voice 5 gives 4.
    int PreviousVoice() const { return state_.voice == 1 ? VoiceCount() : state_.voice - 1; }
    // Wraps from the last voice to 1; the >= also brings back a number above the current count.
    int NextVoice() const { return state_.voice >= VoiceCount() ? 1 : state_.voice + 1; }
    static PassResult Leave(int code) {
        StopPlayback();
        return PassResult::Leave(code);
    }

    void DrawTitle() const;
    void DrawFilterAndTransformButtons() const;
    void DrawButtonsAndWords() const;
    void DrawRealTimeWord() const;
    void DrawRealDrawWord() const;

    void PanelControls(const PointerState& p);
    PassResult OperationButtons(const PointerState& p);
    PassResult ScreenButtons(const PointerState& p);
    PassResult Keys(const ScreenKey& key);
    PassResult KeysOfBothEditors(const ScreenKey& key);

    void AfterBankRewrite();
    void ClearVoice();
    void SmoothVoice();
    void ConvertVoice();
    void PhaseEdit(bool offset);
    void Freehand();
    void TakeSampleScreen();
    void PreviewVoice();
    void OpenTransform();
    void OpenFilterSetup();
    void ShowFullScreen();

    VoiceEditorConfig config_;
    // Filled by ResetEditorState in FullRedraw, which therefore has to run before anything that
    // indexes a table with state_.voice - 1.
    VoiceEditorState state_;
};

void VoiceEditorScreen::DrawTitle() const {
    BeginScreenRedraw(config_.title, 250);
    DrawFrame(14, 39, 272, 201, 9);
    std::string number = std::to_string(state_.voice);
    if (state_.voice < 10) number.insert(0, 1, ' ');
    TextInColour(363, 8, number, 10);
}

// Each button is greyed by the other one's setting: an active filter turns the transform words to
// colour 8 and their frame to 1, and an active transform does the same to the filter button. These
// are the same conditions under which Poll ignores the button.
void VoiceEditorScreen::DrawFilterAndTransformButtons() const {
    DrawTransformWords(FilterType() != 0 ? 8 : 12);
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(560, 453, "Filter", TransformType() != 0 ? 8 : 12);
    SmallText(570, 463, "Setup", TransformType() != 0 ? 8 : 12);
    DrawFrame(545, 447, 625, 475, TransformType() != 0 ? 1 : 9);
    DrawFrame(466, 457, 536, 475, FilterType() != 0 ? 1 : 9);
}

void VoiceEditorScreen::DrawRealTimeWord() const {
    SetTextStyle(SmallFont, HorizDir, 4);
    // The setting is stored inverted: zero means that real time is on and the word is lit.
    DrawTextToggle(15, 205, "REALTIME", gSettings.RealTimeOff == 0, 11);
}

void VoiceEditorScreen::DrawRealDrawWord() const {
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawTextToggle(70, 205, "REALDRAW", gSettings.RealDraw != 0, 11);
}

void VoiceEditorScreen::DrawButtonsAndWords() const {
    if (Carrier()) {
        for (const PushButtonSpec* b : {&kClearButton, &kPhaseButton, &kSmoothButton, &kConvertButton,
                                        &kTakeSampleButton, &kFreehandButton, &kVoicePreviewButton, &kStepButton}) {
            DrawPushButton(*b);
        }
    }
    DrawExitButton(config_.exitX, config_.exitY);
    DrawPreviewToggle(config_.preview, SoundPlaying());
    DrawRealTimeWord();
    DrawRealDrawWord();
}

void VoiceEditorScreen::FullRedraw() {
    FlushKeyboard();
    // Has to come before the drawing calls, which read state_. It takes the voice from
    // CurrentVoice, so a voice chosen on another screen shows up here.
    ResetEditorState(state_, CurrentVoice, config_.bank);
    DrawTitle();
    RedrawWaveform(state_);
    DrawHarmonicPanel(state_);
    DrawPhasePanel(state_);
    DrawShapeParamSlider(state_.bank);
    if (Carrier()) DrawModulationPanels(state_);
    SmallText(125, 205, "FREEHAND", 8);
    if (Carrier()) DrawFilterAndTransformButtons();
    DrawShapeIcons(state_);
    DrawButtonsAndWords();
}

// Repaints the three views that depend on the harmonics after a whole bank has been rewritten. The
// shape icons are not among them, so an operation that needs those redrawn does it itself, as
// ConvertVoice does.
void VoiceEditorScreen::AfterBankRewrite() {
    DrawHarmonicPanel(state_);
    DrawPhasePanel(state_);
    RedrawWaveform(state_);
}

void VoiceEditorScreen::ClearVoice() {
    ClearBank(state_.bank, state_.harmonicCount);
    AfterBankRewrite();
}

void VoiceEditorScreen::SmoothVoice() {
    // Smoothing applies only while the bank's shape byte is 0; with another shape the button and
    // the key do nothing.
    if (*state_.bank.shape != 0) return;
    SmoothBank(state_.bank, state_.harmonicCount);
    AfterBankRewrite();
}

void VoiceEditorScreen::ConvertVoice() {
    // The wave now in the editor goes into the conversion, so this has to run before
    // AfterBankRewrite plots the new one.
    ConvertToSine(state_.bank, state_.harmonicCount, state_.editorWave);
    AfterBankRewrite();
    DrawShapeIcons(state_);
}

// With offset true it runs PhaseOffset, otherwise PhaseShift. The P key passes false, so the
// offset is reached only with the right mouse button.
void VoiceEditorScreen::PhaseEdit(bool offset) {
    if (offset) {
        PhaseOffset(state_);
    } else {
        PhaseShift(state_);
    }
    DrawPhasePanel(state_);
    ClearWaveformBox();
    RedrawWaveform(state_);
}

// The button clears the waveform box before the mode starts, the key does not.
// The operations below that open a mode or another screen are followed by
// a full redraw, which the pass asks the runner for.
void VoiceEditorScreen::Freehand() {
    if (!Carrier()) ClearWaveformBox();  // the modulator's key clears the box first
    FreehandMode(state_, config_.helpTopic, [this] {
        // FreehandMode calls this back when it needs the screen behind it painted again.
        // FullRedraw resets the state and plots the wave from the bank, so the drawn wave is
        // copied out first and put back afterwards. It has to be a real copy: a reference would
        // see the overwritten points.
        const PlottedWave drawnFrom = state_.editorWave;
        FullRedraw();
        state_.editorWave = drawnFrom;
    });
    ClearWaveformBox();
}

void VoiceEditorScreen::TakeSampleScreen() {
    if (Carrier()) StopPlayback();
    // The second argument names the target bank: 0 for the carrier, 1 for the modulator.
    TakeSample(state_.voice, Carrier() ? 0 : 1);
}

void VoiceEditorScreen::PreviewVoice() {
    HideMouse();
    StopPlayback();
    // The progress screen has to live until VoicePreview returns, since that call is given a
    // reference to it or a copy made from it. Poll asks for a full redraw afterwards.
    BuildProgressScreen progress;
    VoicePreview(state_.voice, progress);
}

void VoiceEditorScreen::OpenTransform() {
    StopPlayback();
    // kModulatorEditor sets no transform screen, so this call has to stay behind the Carrier()
    // test in Poll.
    config_.openTransform(state_.voice);
}

void VoiceEditorScreen::OpenFilterSetup() {
    StopPlayback();
    // A result other than 0 is the voice to show next in the filter setup, and 0 ends the loop.
    // CurrentVoice moves along while state_.voice keeps the old number, so the caller has to
    // request a full redraw before the editor goes on. If the setup returns 3 and then 0, the
    // editor comes back on voice 3.
    for (int r = FilterSetupScreen(CurrentVoice); r != 0; r = FilterSetupScreen(CurrentVoice)) {
        CurrentVoice = static_cast<std::uint16_t>(r);
    }
}

void VoiceEditorScreen::ShowFullScreen() {
    StopPlayback();
    FullScreenView(state_);
}

// Runs the controls that edit in place. The two drags need a mouse button, but the shape slider
// and selector are called on every pass, with or without one. A control that reports a change has
// the waveform plotted again.
void VoiceEditorScreen::PanelControls(const PointerState& p) {
    if (AnyButton(p)) {
        if (AmplitudeDrag(state_, p)) RedrawWaveform(state_);
        if (PhaseDrag(state_, p)) RedrawWaveform(state_);
    }
    if (ShapeParamSlider(state_, p)) RedrawWaveform(state_);
    if (ShapeSelector(state_, p)) RedrawWaveform(state_);
    if (Carrier()) ModulationPanels(state_, p);
}

// The carrier editor's push buttons and the "Preview" toggle.
PassResult VoiceEditorScreen::OperationButtons(const PointerState& p) {
    if (Carrier()) {
        if (PushButton(kClearButton, p, state_.hot)) ClearVoice();
        // Fires while the button is held, so a long press smooths the bank again on later passes.
        if (PushButton(kSmoothButton, p, state_.hot, ButtonFires::WhileDown)) SmoothVoice();
        // The right button asks for the phase offset instead of the shift.
        if (PushButton(kPhaseButton, p, state_.hot)) PhaseEdit(RightButton(p));
        if (PushButton(kConvertButton, p, state_.hot)) ConvertVoice();
        if (PushButton(kTakeSampleButton, p, state_.hot)) {
            TakeSampleScreen();
            return PassResult::Redraw();
        }
    }
    if (PreviewToggle(config_.preview, p, state_.hot)) {
        // ToggleTestTone switches the sound and returns the state for the label; the wait below
        // keeps one press from switching it twice.
        DrawPreviewToggleLabel(config_.preview, ToggleTestTone());
        WaitForButtonsUp();
    }
    if (Carrier() && PushButton(kFreehandButton, p, state_.hot)) {
        ClearWaveformBox();
        Freehand();
        return PassResult::Redraw();
    }
    return PassResult::Stay();
}

// Exit and "L-R+".
PassResult VoiceEditorScreen::ScreenButtons(const PointerState& p) {
    if (ExitButton(p, config_.exitX, config_.exitY, state_.hot)) return Leave(0);
    if (Carrier() && PushButton(kStepButton, p, state_.hot, ButtonFires::WhileDown)) {
        // The right button steps forward and any other steps back. With 8 voices, a left click on
        // voice 1 leaves with code 8.
        return Leave(RightButton(p) ? NextVoice() : PreviousVoice());
    }
    return PassResult::Stay();
}

// The keys the two editors share; the modulator editor redraws in full after
// each of its edits.
PassResult VoiceEditorScreen::KeysOfBothEditors(const ScreenKey& key) {
    const PassResult edited = Carrier() ? PassResult::Stay() : PassResult::Redraw();
    switch (key.code) {
        case 'R':
            // Both switches live in gSettings rather than in state_, so a full redraw or a change
            // of voice keeps them.
            gSettings.RealTimeOff = gSettings.RealTimeOff == 0 ? 1 : 0;
            DrawRealTimeWord();
            return PassResult::Stay();
        case 'D':
            gSettings.RealDraw = gSettings.RealDraw == 0 ? 1 : 0;
            // The old plot is cleared before the wave is drawn under the new setting, so the two
            // do not mix in the box.
            ClearWaveformBox();
            RedrawWaveform(state_);
            DrawRealDrawWord();
            return PassResult::Stay();
        case ' ': ConvertVoice(); return edited;
        case 'C': ClearVoice(); return edited;
        case 'M': SmoothVoice(); return edited;
        case 'P': PhaseEdit(false); return edited;
        case 'F': Freehand(); return PassResult::Redraw();
        case 'T': TakeSampleScreen(); return PassResult::Redraw();
        default: return PassResult::Stay();
    }
}

PassResult VoiceEditorScreen::Keys(const ScreenKey& key) {
    if (key.None()) return PassResult::Stay();
    // Extended keys have to be sorted out first, because scan codes and characters overlap: on a
    // PC keyboard the right arrow's scan code is 77, the same number as 'M', which would smooth
    // the voice.
    if (key.extended) {
        if (Carrier() && (key.code == kScanLeft || key.code == kScanRight)) {
            return PassResult::Leave(key.code == kScanLeft ? PreviousVoice() : NextVoice());
        }
        return PassResult::Stay();
    }
    if (Carrier() && key.code == 'B') {
        ShowFullScreen();
        return PassResult::Redraw();
    }
    return KeysOfBothEditors(key);
}

// Handles the pointer before the keyboard. The first result other than Stay ends the pass, so a
// key that arrives together with such a click is not acted on here. The drawing operations work on
// state_ as the last FullRedraw and the edits since then left it.
PassResult VoiceEditorScreen::Poll(const PassInput& input) {
    const PointerState& p = input.pointer;
    PanelControls(p);
    if (const PassResult r = OperationButtons(p); !r.Stays()) return r;
    if (const PassResult r = ScreenButtons(p); !r.Stays()) return r;
    if (Carrier()) {
        if (PushButton(kVoicePreviewButton, p, state_.hot)) {
            PreviewVoice();
            return PassResult::Redraw();
        }
        // The filter test comes first so that ButtonProtocol is not even called while a filter is
        // set; its hover look would otherwise paint over the greyed words. The filter button below
        // is guarded the same way by the transform type.
        if (FilterType() == 0 && ButtonProtocol(kTransformButton, p, state_.transformHover, ButtonFires::WhileDown)) {
            OpenTransform();
            return PassResult::Redraw();
        }
        if (TransformType() == 0 && ButtonProtocol(kFilterButton, p, state_.filterHover, ButtonFires::WhileDown)) {
            OpenFilterSetup();
            return PassResult::Redraw();
        }
    }
    // With real time off, a waveform redraw that is still owed waits until no mouse button is
    // down, so a drag ends with one plot.
    if (state_.redrawPending && !AnyButton(p) && gSettings.RealTimeOff != 0) RedrawWaveform(state_);
    return Keys(input.key);
}

}  // namespace

// The last member, the transform screen, is left out because only the carrier editor opens it.
const VoiceEditorConfig kModulatorEditor{EditedBank::Modulator, "Mod. voice no.", 13, 15, 260,
                                         {7, 18, 23, ToggleLabel::Preview}};

int RunVoiceEditor(const VoiceEditorConfig& config) {
    // The tables are indexed with voice - 1, so 0 or a number above the voice count has to be
    // replaced before the screen is built.
    if (CurrentVoice == 0 || CurrentVoice > VoiceLimit(gParams)) CurrentVoice = 1;
    MarkedVoice = 0;
    VoiceEditorScreen screen(config);
    // The code goes back to the caller as it is; CurrentVoice is not set to it here.
    return RunScreen(screen);
}
