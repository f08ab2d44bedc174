/*
 * Runs the display interface on real time alone: waiting is sleeping, and time is read from a
 * steady clock.
 */
#include "platform/headless_display.h"

#include <chrono>
#include <thread>

std::uint64_t WallClockMs() {
    using namespace std::chrono;
    // Set on the first call, so times count from there, and changes of the system's date do not
    // move them.
    static const auto start = steady_clock::now();
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
class HeadlessDisplay final : public DisplayBackend {
public:
    DisplayKind Kind() const override { return DisplayKind::Headless; }
    // Nothing can arrive but a close request, so an idle pass always waits.
    void Pump(bool mayIdle) override {
        if (mayIdle) SleepMs(1);
    }
    std::uint64_t NowMs() override { return WallClockMs(); }
    void Delay(int ms) override { SleepMs(ms); }
    // No input can end the wait early, so the whole timeout is slept.
    void WaitForInput(int timeoutMs) override { SleepMs(timeoutMs); }
};
}  // namespace

std::unique_ptr<DisplayBackend> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }
