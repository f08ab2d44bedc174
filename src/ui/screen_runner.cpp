#include "ui/screen_runner.h"

#include "platform/display.h"
#include "platform/framebuffer.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/clock.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/undo_history.h"

namespace {

void (*gHelpViewer)(int topic) = nullptr;
void (*gPassObserver)(bool gestureGoesOn) = nullptr;

// How long a waiting screen sleeps between wake-ups when no event comes.
constexpr int kIdleWaitMs = 50;
// With a button held and nothing moving, a screen may still be acting (a
// held button, a repeating step): it is looked at again a millisecond later.
constexpr int kHeldWaitMs = 1;

bool SamePointer(const PointerState& a, const PointerState& b) {
    return a.x == b.x && a.y == b.y && a.buttons == b.buttons;
}

// A one-line message at the right end of the title band, shown for a moment
// over whatever was there, which comes back afterwards.
class Flash {
public:
    static constexpr int kShowMs = 1000;

    void Show(const char* text) {
        Hide();
        MouseHiddenScope hidden;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) saved_[(y - kY1) * kWidth + (x - kX1)] = static_cast<std::uint8_t>(GetPixel(x, y));
        FillBox(kX1, kY1, kX2, kY2, 0);
        DrawFrame(kX1, kY1, kX2, kY2, 14);
        SetTextStyle(DefaultFont, HorizDir, 1);
        TextInColour(kX2 - 4 - TextWidth(text), kY1 + 5, text, 14);
        until_ = NowMs() + kShowMs;
        shown_ = true;
    }

    // Puts the covered pixels back once the moment is over (or at once).
    void Expire(bool now = false) {
        if (shown_ && (now || NowMs() >= until_)) Hide();
    }

    // Milliseconds until it goes, for the idle wait; -1 when none is shown.
    int Remaining() const {
        if (!shown_) return -1;
        const std::uint64_t t = NowMs();
        return t >= until_ ? 0 : static_cast<int>(until_ - t);
    }

    // A full redraw painted over it: nothing to put back, but it shows again.
    void AfterRedraw(const char* text) {
        shown_ = false;
        if (text) Show(text);
    }

private:
    static constexpr int kX1 = 480, kY1 = 2, kX2 = 637, kY2 = 18;
    static constexpr int kWidth = kX2 - kX1 + 1;

    void Hide() {
        if (!shown_) return;
        MouseHiddenScope hidden;
        for (int y = kY1; y <= kY2; ++y)
            for (int x = kX1; x <= kX2; ++x) PutPixel(x, y, saved_[(y - kY1) * kWidth + (x - kX1)]);
        shown_ = false;
    }

    std::uint8_t saved_[kWidth * (kY2 - kY1 + 1)] = {};
    std::uint64_t until_ = 0;
    bool shown_ = false;
};

class Runner {
public:
    explicit Runner(PolledScreen& screen) : screen_(screen) {}

    int Run() {
        ProgramHistory().Note(gParams);
        Redraw();
        for (;;) {
            PassResult result = Pass();
            if (result.Redraws() && !screen_.StillValid()) result = PassResult::Leave(0);
            if (result.Leaves()) {
                flash_.Expire(true);
                screen_.OnLeave();
                return result.Code();
            }
            if (result.Redraws()) {
                Redraw();
                flash_.AfterRedraw(flashText_);
            }
            flashText_ = nullptr;
            flash_.Expire();
        }
    }

private:
    void Redraw() {
        HideMouse();
        screen_.FullRedraw();
        ShowMouse();
        // The press that opened this screen (or answered the box that was
        // just closed) belongs to what came before.
        pressBeforeRedraw_ = true;
    }

    // The pointer for this pass: buttons read as up until all of them have
    // been up once since the last full redraw.
    PointerState ReadPass() {
        PumpEvents(false);
        PointerState p = PeekPointer();
        if (pressBeforeRedraw_) {
            if ((p.buttons & 7u) == 0) pressBeforeRedraw_ = false;
            p.buttons = 0;
        }
        return p;
    }

    // Ctrl+Z and Ctrl+Y: the snapshot before or after, and a full redraw.
    PassResult UndoOrRedo(bool undo) {
        const bool moved = undo ? ProgramHistory().Undo(gParams) : ProgramHistory().Redo(gParams);
        if (!moved) {
            flash_.Show(undo ? "Nothing to undo" : "Nothing to redo");
            return PassResult::Stay();
        }
        SetVoiceGridFromCount();
        flashText_ = undo ? "Undo" : "Redo";
        return PassResult::Redraw();
    }

    PassResult Pass() {
        PassInput input;
        input.pointer = ReadPass();
        if (CloseRequested()) return screen_.OnClose();
        const std::uint64_t changesBefore = Screen().ChangeCount();
        if (KeyWaiting()) input.key = PollScreenKey();
        const bool buttonsUp = !AnyButton(PeekPointer());
        if ((input.key.Is(kKeyCtrlZ) || input.key.Is(kKeyCtrlY)) && buttonsUp) {
            return UndoOrRedo(input.key.Is(kKeyCtrlZ));
        }
        if (input.key.AsksHelp() && screen_.HelpTopic() >= 0) {
            screen_.BeforeHelp();
            OpenHelpTopic(screen_.HelpTopic());
            return PassResult::Redraw();
        }
        const bool escape = input.key.Is(kKeyEsc);
        const bool enter = input.key.Is(kKeyEnter);
        if (escape || enter) input.key = ScreenKey{};
        PassResult result = screen_.Poll(input);
        if (result.Stays() && escape) result = screen_.OnEscape();
        if (result.Stays() && enter) result = screen_.OnEnter();
        const bool quiet = result.Stays() && input.key.None() && !escape && !enter &&
                           SamePointer(input.pointer, last_) && Screen().ChangeCount() == changesBefore;
        last_ = input.pointer;
        // A gesture has ended when no button is down after the pass.
        const bool held = AnyButton(PeekPointer());
        if (!quiet && !held) ProgramHistory().Note(gParams);
        if (gPassObserver) gPassObserver(held);
        if (quiet) WaitForInput(IdleWait(input.pointer));
        return result;
    }

    int IdleWait(const PointerState& p) const {
        if (AnyButton(p)) return kHeldWaitMs;
        const int flash = flash_.Remaining();
        return flash >= 0 && flash < kIdleWaitMs ? flash + 1 : kIdleWaitMs;
    }

    PolledScreen& screen_;
    Flash flash_;
    const char* flashText_ = nullptr;
    bool pressBeforeRedraw_ = true;
    PointerState last_{-1, -1, 0};
};

}  // namespace

int RunScreen(PolledScreen& screen) {
    Runner runner(screen);
    return runner.Run();
}

void SetHelpViewer(void (*viewer)(int topic)) { gHelpViewer = viewer; }

void SetPassObserver(void (*observer)(bool gestureGoesOn)) { gPassObserver = observer; }

void OpenHelpTopic(int topic) {
    if (gHelpViewer) gHelpViewer(topic);
    FlushKeyboard();
}
