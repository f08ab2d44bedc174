/*
 * Plays a prepared list of input steps to a program that polls a display, on a virtual clock.
 * Script's builder calls append the steps; the backend copies them and, at each pump, applies
 * those that are due until it meets a wait that has not elapsed, feeding the shared pointer and
 * keyboard state. A script therefore advances only while the program polls. ScriptedDisplay clears
 * the input state and swaps the backend in, and its destructor puts the previous one back before
 * clearing again.
 */
#include "platform/scripted_display.h"

#include "platform/keyboard.h"
#include "platform/pointer.h"

Script& Script::MoveTo(int x, int y) {
    steps_.push_back({Step::Kind::Move, x, y, {}});
    return *this;
}
Script& Script::Press(unsigned buttons) {
    steps_.push_back({Step::Kind::Press, static_cast<int>(buttons), 0, {}});
    return *this;
}
Script& Script::Release() {
    steps_.push_back({Step::Kind::Release, 0, 0, {}});
    return *this;
}
// Without the wait, press and release would be applied in the same pass and polling would not see
// the button down.
Script& Script::Click(int x, int y, unsigned buttons) {
    return MoveTo(x, y).Press(buttons).WaitPasses(kClickPasses).Release();
}
Script& Script::Key(int code) {
    steps_.push_back({Step::Kind::Key, code & 0xFF, 0, {}});
    return *this;
}
// An extended key arrives as two codes, 0 first and then the scan code.
Script& Script::ExtendedKey(int scanCode) { return Key(0).Key(scanCode); }
Script& Script::Text(const std::string& text) {
    for (char c : text) Key(static_cast<unsigned char>(c));
    return *this;
}
Script& Script::Close() {
    steps_.push_back({Step::Kind::Close, 0, 0, {}});
    return *this;
}
Script& Script::WaitPasses(int n) {
    steps_.push_back({Step::Kind::WaitPasses, n, 0, {}});
    return *this;
}
Script& Script::WaitMs(int ms) {
    steps_.push_back({Step::Kind::WaitMs, ms, 0, {}});
    return *this;
}
Script& Script::Call(std::function<void()> action) {
    steps_.push_back({Step::Kind::Call, 0, 0, std::move(action)});
    return *this;
}

class ScriptedDisplay::Backend final : public DisplayBackend {
public:
    Backend(Script script, int passesAfterEnd)
        : steps_(script.Steps()), passesAfterEnd_(passesAfterEnd) {}

    DisplayKind Kind() const override { return DisplayKind::Scripted; }

    // Each pump is one pass; an idle pass costs a virtual millisecond, as
    // the real backends sleep one.
    void Pump(bool mayIdle) override {
        ++passes_;
        Apply();
        if (mayIdle) ++now_;
        // The pass that applies the last step already counts as one, so with 5000 allowed the
        // throw comes 5000 passes after it.
        if (Finished() && ++passesSinceEnd_ > passesAfterEnd_) {
            throw ScriptExhausted("the screen was still polling " + std::to_string(passesAfterEnd_) +
                                  " passes after the script ended (pass " + std::to_string(passes_) + ")");
        }
    }

    std::uint64_t NowMs() override { return now_; }

    void Delay(int ms) override {
        // The whole delay is added at once, and Pump(false) then counts one pass without adding
        // the idle millisecond.
        now_ += static_cast<std::uint64_t>(ms);
        Pump(false);
    }

    // Nothing to move: the WarpPointer in pointer.cpp has already stored the position.
    void WarpPointer(int, int) override {}

    bool Finished() const { return next_ >= steps_.size(); }
    long Passes() const { return passes_; }

private:
    // Applies the steps that are due, up to the next wait that has not elapsed.
    void Apply() {
        while (next_ < steps_.size()) {
            const Script::Step& step = steps_[next_];
            if (step.kind == Script::Step::Kind::WaitPasses || step.kind == Script::Step::Kind::WaitMs) {
                // A wait is measured from the pass that reaches it: WaitPasses(8) met on pass 3 is
                // due on pass 11.
                if (!waitStarted_) {
                    waitStarted_ = true;
                    waitPass_ = passes_;
                    waitTime_ = now_;
                }
                const bool due = step.kind == Script::Step::Kind::WaitPasses
                                     ? passes_ - waitPass_ >= step.a
                                     : now_ - waitTime_ >= static_cast<std::uint64_t>(step.a);
                if (!due) return;
                waitStarted_ = false;
                ++next_;
                continue;
            }
            // Advanced before Run, since a Call action may itself pump and re-enter Apply, which
            // must go on with the next step instead of repeating this one.
            ++next_;
            Run(step);
        }
    }

    void Run(const Script::Step& step) {
        switch (step.kind) {
            case Script::Step::Kind::Move: FeedPointerPosition(step.a, step.b); break;
            case Script::Step::Kind::Press: buttons_ |= static_cast<unsigned>(step.a); FeedPointerButtons(buttons_); break;
            case Script::Step::Kind::Release: buttons_ = 0; FeedPointerButtons(0); break;
            case Script::Step::Kind::Key: PushKey(step.a); break;
            case Script::Step::Kind::Close: RequestClose(); break;
            case Script::Step::Kind::Call: if (step.action) step.action(); break;
            case Script::Step::Kind::WaitPasses:
            case Script::Step::Kind::WaitMs: break;
        }
    }

    std::vector<Script::Step> steps_;
    std::size_t next_ = 0;
    int passesAfterEnd_;
    long passesSinceEnd_ = 0;
    long passes_ = 0;
    std::uint64_t now_ = 0;
    bool waitStarted_ = false;
    long waitPass_ = 0;
    std::uint64_t waitTime_ = 0;
    unsigned buttons_ = 0;
};

namespace {
void ResetInput() {
    FlushKeyboard();
    ClearTerminationRequest();
    ClearPointerButtons();
    FeedPointerPosition(0, 0);
    ConfinePointer(0, 0, 639, 479);
}
}  // namespace

ScriptedDisplay::ScriptedDisplay(Script script, int passesAfterEnd) {
    ResetInput();
    auto backend = std::make_unique<Backend>(std::move(script), passesAfterEnd);
    // Ownership moves to the display layer below; this plain pointer stays usable until the
    // destructor installs the previous backend.
    backend_ = backend.get();
    previous_ = InstallDisplayBackend(std::move(backend));
}

ScriptedDisplay::~ScriptedDisplay() {
    InstallDisplayBackend(std::move(previous_));
    ResetInput();
}

bool ScriptedDisplay::Finished() const { return backend_->Finished(); }
long ScriptedDisplay::Passes() const { return backend_->Passes(); }
