/*
 * Runs the program's start screen, a grid of voice thumbnails above a block of buttons, and
 * returns the user's choice as a number. Poll tries the buttons first, then the key, then the
 * grid; most choices leave with a code for the caller, while marking, clearing and copying a voice
 * are done on the spot. MarkedVoice, shared through screen_state.h, links the clicks: a right
 * click sets it, and it decides what a later left click means. Cells count from 0 and voices from
 * 1, so the code converts between them throughout.
 */
#include "screens/global/start_screen.h"

#include <vector>

#include "params/instrument_params.h"
#include "params/param_layout.h"
#include "params/voice_routines.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "screens/global/voice_thumbnail.h"
#include "screens/screen_state.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/message_box.h"
#include "ui/mouse.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kAskExit = -1;  // the button's code: ask "Exit Progam ?" first
constexpr int kExitButton = 12;
constexpr const char* kCredits = "kavrilon for Linux";

// Ties a button's look to the code Poll returns for it; the code is separate from the id inside
// the spec.
struct StartButton {
    PushButtonSpec spec;
    int code;
};

const char* OnOff(bool on, const char* onText, const char* offText) { return on ? onText : offText; }
int OnOffColour(bool on) { return on ? 14 : 11; }

StartButton Button(int id, std::string text, int colour, int tx, int ty, int x1, int y1, int x2, int y2,
                   int code, bool bold = false) {
    // Fields not set here, font and size among them, keep the struct's defaults, which the help
    // button then overrides.
    PushButtonSpec s;
    s.id = id;
    s.text = std::move(text);
    s.colour = colour;
    s.textX = tx;
    s.textY = ty;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.bold = bold;
    return {s, code};
}

// The 13 buttons in the order they are drawn and offered the pointer.
std::vector<StartButton> Buttons(const InstrumentParams& p) {
    // The switches are read once per call, so the labels are as fresh as the last FullRedraw,
    // which rebuilds the list.
    const bool resonance = p.ResonanceParams[ResonanceBytes::kOn] != 0;
    const bool smoothing = p.SmoothingParams[SmoothingBytes::kOn] != 0;
    const bool flanger = p.FlangerParams[FlangerBytes::kOn] != 0;
    const bool bandWidth = p.BandWidthParams[BandWidthBytes::kOn] != 0;
    std::vector<StartButton> b = {
        Button(2, OnOff(resonance, "Resonance - On", "Resonance - Off"), OnOffColour(resonance), 27, 443,
               25, 443, 115, 456, StartCode::Resonance),
        Button(3, OnOff(smoothing, "Smooth/LPF- On", "Smooth/LPF- Off"), OnOffColour(smoothing), 27, 460,
               25, 460, 115, 473, StartCode::Smoothing),
        Button(4, OnOff(flanger, "Flanger   - On", "Flanger   - Off"), OnOffColour(flanger), 121, 443,
               119, 443, 209, 456, StartCode::Flanger),
        Button(5, OnOff(bandWidth, "Band Width- On", "Band Width- Off"), OnOffColour(bandWidth), 121, 460,
               119, 460, 209, 473, StartCode::BandWidth),
        Button(6, "S E T U P", 14, 215, 443, 213, 443, 273, 456, StartCode::Setup, true),
        Button(7, "Randomize", 11, 215, 460, 213, 460, 273, 473, StartCode::Randomize),
        Button(1, "Vcs. Params.", 11, 279, 460, 277, 460, 347, 473, StartCode::VoicesParams),
        Button(8, "MAKE INSTR.", 14, 282, 443, 277, 443, 347, 456, StartCode::MakeInstrument, true),
        Button(9, "Save param.", 14, 356, 443, 351, 443, 421, 456, StartCode::SaveParams),
        Button(10, "Load param.", 14, 356, 460, 351, 460, 421, 473, StartCode::LoadParams),
        Button(11, "Clear Prms.", 11, 430, 443, 425, 443, 495, 456, StartCode::ClearParams),
        Button(kExitButton, "Exit Prog. ", 14, 560, 460, 555, 460, 620, 473, kAskExit),
        Button(14, "H E L P", 14, 560, 447, 555, 443, 620, 456, StartCode::Help, true),
    };
    // Addresses the help button by its place at the end; a button added after it would get this
    // font instead.
    b.back().spec.font = DefaultFont;
    b.back().spec.size = 1;
    return b;
}

// Keeps the grid and buttons as last painted, so that Poll tests the pointer against what is on
// the screen.
class StartScreen final : public PolledScreen {
public:
    void FullRedraw() override {
        ClearScreen();
        SetTextStyle(SmallFont, HorizDir, 4);
        SetColor(15);
        OutTextXY(427, 460, kCredits);
        FlushKeyboard();
        // A full repaint drops the mark, also after the exit question is cancelled, so no frame
        // has to be drawn for it here.
        MarkedVoice = 0;
        hot_.Reset();
        // Worked out anew because the number of voices, and with it the size and places of the
        // cells, may have changed since the last repaint.
        grid_ = GridForVoiceCount(VoiceLimit(gParams));
        DrawScreenFrame(9);
        for (int cell = 0; cell < grid_.Cells(); ++cell) DrawVoiceThumbnail(gParams, grid_, cell);
        buttons_ = Buttons(gParams);
        for (const StartButton& b : buttons_) DrawPushButton(b.spec);
        // Written over the flanger button's text, so it has to follow the buttons.
        DrawFlangerDepthStar();
        hovered_ = -1;
    }

    PassResult Poll(const PassInput& in) override {
        // The first button hit ends the pass, and a key pressed in the same pass keeps the grid
        // from being looked at.
        for (const StartButton& b : buttons_) {
            if (!PushButton(b.spec, in.pointer, hot_)) continue;
            // kAskExit stays inside this class: it opens the question, whose answer gives
            // StartCode::Exit or a redraw.
            if (b.code == kAskExit) return AskExit();
            return PassResult::Leave(b.code);
        }
        if (!in.key.None()) return OnKey(in.key);
        return OnGrid(in.pointer);
    }

    int HelpTopic() const override { return -1; }  // F1 is a code of its own here
    // Escape and Enter do nothing here, so neither can end the program by accident.
    PassResult OnEscape() override { return PassResult::Stay(); }
    PassResult OnEnter() override { return PassResult::Stay(); }
    PassResult OnClose() override {
        if (TerminationRequested()) return PassResult::Leave(StartCode::Exit);  // no question: the program must end
        // Takes the request that led here, so that the test in AskExit sees just a second one made
        // while the question is open.
        ConsumeCloseRequest();
        FlushKeyboard();  // the Esc queued with the request
        return AskExit();
    }

private:
    void DrawFlangerDepthStar() {
        if (gParams.FlangerParams[FlangerBytes::kEnvelopeDepth] == 0) return;
        SetTextStyle(SmallFont, HorizDir, 4);
        SetColor(14);
        OutTextXY(121, 443, "        *");
    }

    // "Exit Progam ?": "Ok" (or a second close request) ends the program,
    // "Cancel" redraws the screen.
    PassResult AskExit() {
        // The box is asked first; the other two tests catch a close or termination request that
        // ended it without "Ok".
        if (ConfirmBox(150, "Exit Progam ?") || ConsumeCloseRequest() || TerminationRequested()) {
            return PassResult::Leave(StartCode::Exit);
        }
        return PassResult::Redraw();
    }

    PassResult OnKey(const ScreenKey& key) {
        // Tested before extended keys are turned away, so a help key that arrives as an extended
        // one still works.
        if (key.AsksHelp()) return PassResult::Leave(StartCode::Help);
        if (key.extended) return PassResult::Stay();
        switch (key.code) {
            case 'V': return PassResult::Leave(StartCode::VoicesParams);
            case 'R': return PassResult::Leave(StartCode::Randomize);
            case 'M': return PassResult::Leave(StartCode::MakeInstrument);
            case 'N': return PassResult::Leave(StartCode::Resonance);
            case 'O': return PassResult::Leave(StartCode::Smoothing);
            case 'S': return PassResult::Leave(StartCode::Setup);
            case 'F': return PassResult::Leave(StartCode::Flanger);
            case 'Q': return AskExit();
            case 'C': ClearMarkedVoice(); return PassResult::Stay();
            default: return PassResult::Stay();
        }
    }

    void ClearMarkedVoice() {
        // Voice 0 means no mark, and without this test the cell index below would be -1.
        if (MarkedVoice == 0) return;
        HideMouse();
        ResetVoice(gParams, MarkedVoice);
        DrawVoiceThumbnail(gParams, grid_, MarkedVoice - 1);
        // Cleared before the frames are drawn, so that DrawMarkFrames paints the old mark in the
        // background colour too.
        MarkedVoice = 0;
        DrawMarkFrames();
        ShowMouse();
        // Forgetting the hovered cell makes the next pass draw its highlight again over the
        // repainted thumbnail.
        hovered_ = -1;
    }

    void FrameCell(int cell, int colour) {
        DrawFrame(grid_.X0(cell), grid_.Y0(cell), grid_.X0(cell) + 128, grid_.Y0(cell) + grid_.cellHeight,
                  colour);
    }

    // The two rectangles just outside each cell: colour 12 round the marked
    // voice, 0 round all others.
    void DrawMarkFrames() {
        for (int cell = 0; cell < grid_.Cells(); ++cell) {
            const int colour = cell + 1 == MarkedVoice ? 12 : 0;
            const int x0 = grid_.X0(cell);
            const int y0 = grid_.Y0(cell);
            const int h = grid_.cellHeight;
            // The frames lie one and two pixels outside the cell, clear of the hover frame on its
            // edge, so either can change without damaging the other.
            DrawFrame(x0 - 1, y0 - 1, x0 + 129, y0 + h + 1, colour);
            DrawFrame(x0 - 2, y0 - 2, x0 + 130, y0 + h + 2, colour);
        }
    }

    PassResult OnGrid(const PointerState& p) {
        const int cell = grid_.CellAt(p.x, p.y);
        if (cell < 0) {
            // The pointer has left the grid: the last highlighted cell gets its normal colour
            // back, once.
            if (hovered_ >= 0) {
                MouseHiddenScope hidden;
                FrameCell(hovered_, 9);
                hovered_ = -1;
            }
            return PassResult::Stay();
        }
        // Frames are redrawn just when the pointer enters another cell, which avoids flicker while
        // it rests.
        if (cell != hovered_) {
            MouseHiddenScope hidden;
            FrameCell(cell, 11);
            if (hovered_ >= 0) FrameCell(hovered_, 9);
            hovered_ = cell;
        }
        if ((p.buttons & kLeftButton) != 0) return OnLeftClick(cell);
        if ((p.buttons & kRightButton) != 0) ToggleMark(cell);
        return PassResult::Stay();
    }

    PassResult OnLeftClick(int cell) {
        const int voice = cell + 1;
        // Without a mark the cell index itself is the code, so voice 1 returns 0.
        if (MarkedVoice == 0) return PassResult::Leave(cell);
        const bool markedSounds = VoiceHasHarmonics(gParams, MarkedVoice);
        const bool targetSounds = VoiceHasHarmonics(gParams, voice);
        // Two sounding voices need a decision elsewhere, so the screen leaves with a code past the
        // plain cells: with a limit of 16, cell 3 returns 35. MarkedVoice stays set, as the code
        // names just the clicked cell.
        if (markedSounds && targetSounds) return PassResult::Leave(2 * VoiceLimit(gParams) + cell);
        if (markedSounds) {
            MouseHiddenScope hidden;
            // The target is silent, so nothing audible is overwritten and the copy needs no
            // question.
            CopyVoice(gParams, MarkedVoice, voice);
            DrawVoiceThumbnail(gParams, grid_, cell);
            MarkedVoice = 0;
            DrawMarkFrames();
            // The mark is gone by now, so a button still held would be read on the next pass as a
            // plain click and leave with this cell.
            WaitForButtonsUp();
            hovered_ = -1;
        }
        return PassResult::Stay();
    }

    void ToggleMark(int cell) {
        const int voice = cell + 1;
        // A silent voice cannot be marked, as there would be nothing to copy.
        if (!VoiceHasHarmonics(gParams, voice)) return;
        // One voice is marked at a time: another cell takes the mark over, and the same cell again
        // clears it.
        MarkedVoice = static_cast<std::uint8_t>(MarkedVoice == voice ? 0 : voice);
        {
            // The inner block brings the pointer back before the wait below, so it is not hidden
            // while the button is held.
            MouseHiddenScope hidden;
            DrawMarkFrames();
        }
        // Without the wait, a held right button would set and clear the mark on alternate passes.
        WaitForButtonsUp();
    }

    VoiceGrid grid_;
    std::vector<StartButton> buttons_;
    HotControl hot_;
    // Index of the highlighted cell, counted from 0, or -1 for none.
    int hovered_ = -1;
};

}  // namespace

int RunStartScreen() {
    StartScreen screen;
    // Passes on the code given to Leave: a cell, a cell beyond twice the voice limit, or one of
    // the StartCode values.
    return RunScreen(screen);
}
