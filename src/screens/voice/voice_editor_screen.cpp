#include "screens/voice/voice_editor_screen.h"

#include <functional>
#include <string>

#include "audio/preview.h"
#include "audio/sound_driver.h"
#include "help/help_viewer.h"
#include "help/take_sample.h"
#include "params/settings.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "screens/screen_state.h"
#include "screens/voice/editor_drawing.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/filter_setup.h"
#include "screens/voice/freehand_mode.h"
#include "screens/voice/full_screen_view.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/modulation_panels.h"
#include "screens/voice/phase_modes.h"
#include "screens/voice/shape_selector.h"
#include "screens/voice/transform_screen.h"
#include "screens/voice/voice_operations.h"
#include "screens/voice/waveform_view.h"
#include "screens/build_progress_screen.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/preview_toggle.h"
#include "ui/screen_loop.h"

namespace {

constexpr int kHelpTopic = 4;
constexpr int kExitX = 160;
constexpr int kExitY = 454;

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
const PreviewToggleSpec kPreviewToggle{7, 17, 23, ToggleLabel::Preview};

struct Box {
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The push-button look for the two buttons that act while a mouse button is
// down instead of on the release: true on every pass with a button down
// inside the frame.
bool HeldButton(const PushButtonSpec& b, int x, int y, HotControl& hot) {
    if (hot.value == 255 || hot.value == 255 - b.id) return false;
    const Box frame{b.x1, b.y1, b.x2, b.y2};
    if (!frame.Contains(x, y)) {
        if (hot.value == b.id) {
            MouseHiddenScope hidden;
            DrawFrame(b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1, 0);
            DrawFrame(b.x1, b.y1, b.x2, b.y2, 9);
            hot.Reset();
        }
        return false;
    }
    if (hot.value == 0) {
        MouseHiddenScope hidden;
        DrawFrame(b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1, 4);
        DrawFrame(b.x1, b.y1, b.x2, b.y2, 4);
        hot.value = static_cast<std::uint8_t>(b.id);
    }
    return MouseAnyButton();
}

// The "Filter"/"Setup" and "Transf. " buttons: filled blue while the pointer
// is over them, and they fire while a mouse button is down.
struct HoverButton {
    Box area;
    Box inside;
    std::function<void(int colour)> drawWords;
};

bool HoverButtonPass(const HoverButton& b, int x, int y, bool& hover) {
    const bool over = b.area.Contains(x, y);
    if (over != hover) {
        MouseHiddenScope hidden;
        FillBox(b.inside.x1, b.inside.y1, b.inside.x2, b.inside.y2, over ? 1 : 0);
        b.drawWords(over ? 11 : 12);
        hover = over;
    }
    return over && MouseAnyButton();
}

void DrawFilterWords(int colour) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(560, 453, "Filter", colour);
    SmallText(570, 463, "Setup", colour);
}

void DrawTransformWords(int colour) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(470, 463, "Transf. ", colour);
}

const HoverButton kFilterButton{{545, 447, 625, 475}, {546, 448, 624, 474}, DrawFilterWords};
const HoverButton kTransformButton{{466, 457, 536, 474}, {467, 458, 535, 474}, DrawTransformWords};

class VoiceEditorScreen {
public:
    int Run();

private:
    int FilterType() const { return gParams.VoiceFilter[state_.voice - 1][0]; }
    int TransformType() const { return gParams.TransformType[state_.voice - 1]; }
    int VoiceCount() const { return VoiceLimit(gParams); }
    int PreviousVoice() const { return state_.voice == 1 ? VoiceCount() : state_.voice - 1; }
    int NextVoice() const { return state_.voice >= VoiceCount() ? 1 : state_.voice + 1; }

    void FullRedraw();
    void DrawTitle() const;
    void DrawFilterAndTransformButtons() const;
    void DrawButtonsAndWords() const;
    void DrawRealTimeWord() const;
    void DrawRealDrawWord() const;

    // One pass; true when the editor is left (result_ holds the code).
    bool Pass();
    void PanelControls(int x, int y);
    bool OperationButtons(int x, int y, bool rightAtStart);
    bool ScreenButtons(int x, int y);
    bool Keys();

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
    void Help();

    VoiceEditorState state_;
    int result_ = 0;
};

void VoiceEditorScreen::DrawTitle() const {
    BeginScreenRedraw("Edit voice no.", 250);
    DrawFrame(14, 39, 272, 201, 9);
    std::string number = std::to_string(state_.voice);
    if (state_.voice < 10) number.insert(0, 1, ' ');
    TextInColour(363, 8, number, 10);
}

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
    DrawTextToggle(15, 205, "REALTIME", gSettings.RealTimeOff == 0, 11);
}

void VoiceEditorScreen::DrawRealDrawWord() const {
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawTextToggle(70, 205, "REALDRAW", gSettings.RealDraw != 0, 11);
}

void VoiceEditorScreen::DrawButtonsAndWords() const {
    for (const PushButtonSpec* b : {&kClearButton, &kPhaseButton, &kSmoothButton, &kConvertButton,
                                    &kTakeSampleButton, &kFreehandButton, &kVoicePreviewButton, &kStepButton}) {
        DrawPushButton(*b);
    }
    DrawExitButton(kExitX, kExitY);
    DrawPreviewToggle(kPreviewToggle, SoundPlaying());
    DrawRealTimeWord();
    DrawRealDrawWord();
}

void VoiceEditorScreen::FullRedraw() {
    FlushKeyboard();
    ResetEditorState(state_, CurrentVoice);
    HideMouse();
    DrawTitle();
    RedrawWaveform(state_);
    DrawHarmonicPanel(state_);
    DrawPhasePanel(state_);
    DrawShapeParamSlider(state_.bank);
    DrawModulationPanels(state_);
    SmallText(125, 205, "FREEHAND", 8);
    DrawFilterAndTransformButtons();
    DrawShapeIcons(state_.bank);
    DrawButtonsAndWords();
    ShowMouse();
}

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
    if (*state_.bank.shape != 0) return;
    SmoothBank(state_.bank, state_.harmonicCount);
    AfterBankRewrite();
}

void VoiceEditorScreen::ConvertVoice() {
    ConvertToSine(state_.bank, state_.harmonicCount, state_.editorWave);
    AfterBankRewrite();
    DrawShapeIcons(state_.bank);
}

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
void VoiceEditorScreen::Freehand() {
    FreehandMode(state_);
    ClearWaveformBox();
    FullRedraw();
}

void VoiceEditorScreen::TakeSampleScreen() {
    StopPlayback();
    TakeSample(state_.voice, 0);
    FullRedraw();
}

void VoiceEditorScreen::PreviewVoice() {
    HideMouse();
    StopPlayback();
    BuildProgressScreen progress;
    VoicePreview(state_.voice, progress);
    FullRedraw();
}

void VoiceEditorScreen::OpenTransform() {
    StopPlayback();
    TransformScreen(state_.voice);
    FullRedraw();
}

void VoiceEditorScreen::OpenFilterSetup() {
    StopPlayback();
    for (int r = FilterSetupScreen(CurrentVoice); r != 0; r = FilterSetupScreen(CurrentVoice)) {
        CurrentVoice = static_cast<std::uint16_t>(r);
    }
    FullRedraw();
}

void VoiceEditorScreen::ShowFullScreen() {
    StopPlayback();
    FullScreenView(state_);
    FullRedraw();
}

void VoiceEditorScreen::Help() {
    StopPlayback();
    ShowHelp(kHelpTopic, 0);
    FullRedraw();
}

void VoiceEditorScreen::PanelControls(int x, int y) {
    if (MouseAnyButton()) {
        if (AmplitudeDrag(state_, x, y)) RedrawWaveform(state_);
        if (PhaseDrag(state_, x, y)) RedrawWaveform(state_);
    }
    if (ShapeParamSlider(state_, x, y)) RedrawWaveform(state_);
    if (ShapeSelector(state_, x, y)) RedrawWaveform(state_);
    ModulationPanels(state_, x, y);
}

// Steps 3 to 9 of a pass; true when the pass ended in a full redraw.
bool VoiceEditorScreen::OperationButtons(int x, int y, bool rightAtStart) {
    if (PushButton(kClearButton, x, y, state_.hot)) ClearVoice();
    if (HeldButton(kSmoothButton, x, y, state_.hot)) SmoothVoice();
    const bool rightNow = MouseButton(kRightButton);
    if (PushButton(kPhaseButton, x, y, state_.hot)) PhaseEdit(rightAtStart || rightNow);
    if (PushButton(kConvertButton, x, y, state_.hot)) ConvertVoice();
    if (PushButton(kTakeSampleButton, x, y, state_.hot)) {
        TakeSampleScreen();
        return true;
    }
    if (PreviewToggle(kPreviewToggle, x, y, state_.hot)) {
        DrawPreviewToggleLabel(kPreviewToggle, ToggleTestTone());
        WaitForButtonsUp();
    }
    if (PushButton(kFreehandButton, x, y, state_.hot)) {
        ClearWaveformBox();
        Freehand();
        return true;
    }
    return false;
}

// Exit and "L-R+"; true when the editor is left with result_.
bool VoiceEditorScreen::ScreenButtons(int x, int y) {
    if (ExitButton(x, y, kExitX, kExitY, state_.hot)) {
        StopPlayback();
        result_ = 0;
        return true;
    }
    if (HeldButton(kStepButton, x, y, state_.hot)) {
        result_ = MouseButton(kRightButton) ? NextVoice() : PreviousVoice();
        return true;
    }
    return false;
}

bool VoiceEditorScreen::Keys() {
    const ScreenKey key = PollScreenKey();
    if (key.None()) return false;
    if (key.extended) {
        if (key.AsksHelp()) Help();
        if (key.code == kScanLeft || key.code == kScanRight) {
            result_ = key.code == kScanLeft ? PreviousVoice() : NextVoice();
            return true;
        }
        return false;
    }
    switch (key.code) {
        case kKeyEsc:
            StopPlayback();
            result_ = 0;
            return true;
        case 'R':
            gSettings.RealTimeOff = gSettings.RealTimeOff == 0 ? 1 : 0;
            DrawRealTimeWord();
            break;
        case 'D':
            gSettings.RealDraw = gSettings.RealDraw == 0 ? 1 : 0;
            ClearWaveformBox();
            RedrawWaveform(state_);
            DrawRealDrawWord();
            break;
        case ' ': ConvertVoice(); break;
        case 'C': ClearVoice(); break;
        case 'M': SmoothVoice(); break;
        case 'P': PhaseEdit(false); break;
        case 'F': Freehand(); break;
        case 'T': TakeSampleScreen(); break;
        case 'B': ShowFullScreen(); break;
        default: break;
    }
    return false;
}

bool VoiceEditorScreen::Pass() {
    const PointerState pointer = ReadPointer();
    const int x = pointer.x;
    const int y = pointer.y;
    const bool rightAtStart = (pointer.buttons & kRightButton) != 0;
    PanelControls(x, y);
    if (OperationButtons(x, y, rightAtStart)) return false;
    if (ScreenButtons(x, y)) return true;
    if (PushButton(kVoicePreviewButton, x, y, state_.hot)) {
        PreviewVoice();
        return false;
    }
    if (FilterType() == 0 && HoverButtonPass(kTransformButton, x, y, state_.transformHover)) {
        OpenTransform();
        return false;
    }
    if (TransformType() == 0 && HoverButtonPass(kFilterButton, x, y, state_.filterHover)) {
        OpenFilterSetup();
        return false;
    }
    if (state_.redrawPending && !MouseAnyButton() && gSettings.RealTimeOff != 0) RedrawWaveform(state_);
    return Keys();
}

int VoiceEditorScreen::Run() {
    if (CurrentVoice == 0 || CurrentVoice > VoiceCount()) CurrentVoice = 1;
    MarkedVoice = 0;
    FullRedraw();
    while (!Pass()) {
    }
    HideMouse();
    return result_;
}

}  // namespace

int VoiceEditor() {
    VoiceEditorScreen screen;
    return screen.Run();
}
