#include "ui/screen_runner.h"

#include "platform/display.h"
#include "platform/framebuffer.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "ui/mouse.h"

namespace {

void (*gHelpViewer)(int topic) = nullptr;

// How long a waiting screen sleeps between wake-ups when no event comes.
constexpr int kIdleWaitMs = 50;
// With a button held and nothing moving, a screen may still be acting (a
// held button, a repeating step): it is looked at again a millisecond later.
constexpr int kHeldWaitMs = 1;

bool SamePointer(const PointerState& a, const PointerState& b) {
    return a.x == b.x && a.y == b.y && a.buttons == b.buttons;
}

class Runner {
public:
    explicit Runner(PolledScreen& screen) : screen_(screen) {}

    int Run() {
        Redraw();
        for (;;) {
            const PassResult result = Pass();
            if (result.Leaves()) {
                screen_.OnLeave();
                return result.Code();
            }
            if (result.Redraws()) Redraw();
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

    PassResult Pass() {
        PassInput input;
        input.pointer = ReadPass();
        if (CloseRequested()) return screen_.OnClose();
        const std::uint64_t changesBefore = Screen().ChangeCount();
        if (KeyWaiting()) input.key = PollScreenKey();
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
        if (quiet) WaitForInput((input.pointer.buttons & 7u) != 0 ? kHeldWaitMs : kIdleWaitMs);
        return result;
    }

    PolledScreen& screen_;
    bool pressBeforeRedraw_ = true;
    PointerState last_{-1, -1, 0};
};

}  // namespace

int RunScreen(PolledScreen& screen) {
    Runner runner(screen);
    return runner.Run();
}

void SetHelpViewer(void (*viewer)(int topic)) { gHelpViewer = viewer; }

void OpenHelpTopic(int topic) {
    if (gHelpViewer) gHelpViewer(topic);
    FlushKeyboard();
}
