/*
 * Owns the one active display backend and turns window closing, SIGTERM, SIGHUP and display loss
 * into flags plus a queued Esc. The signal handler only counts; TakeSignals, run by the pump, the
 * wait and the two request queries, turns a new count into RequestTermination. A termination
 * request also sets the close flag, but ConsumeCloseRequest clears only the latter.
 */
#include "platform/display.h"

#include <signal.h>

#include <atomic>

#include "platform/headless_display.h"
#include "platform/keyboard.h"
#include "platform/key_codes.h"
#include "platform/window_display.h"

namespace {
// Built on first use, so a caller finds a headless backend even before OpenDisplay has run.
std::unique_ptr<DisplayBackend>& Active() {
    static std::unique_ptr<DisplayBackend> backend = MakeHeadlessDisplay();
    return backend;
}

std::string& NoWindow() {
    static std::string reason;
    return reason;
}

volatile sig_atomic_t gTermSignals = 0;  // written by the signal handler only
// Comparing counts instead of clearing a flag means a signal landing during the check is seen on
// the next pass; several between two passes make one request.
int gTermSignalsSeen = 0;
bool gCloseRequested = false;
std::atomic<bool> gTerminating{false};
bool gDisplayLossEnds = true;

extern "C" void OnTerminateSignal(int) { gTermSignals = gTermSignals + 1; }

// A SIGTERM or SIGHUP that arrived since the last pass becomes a termination
// request here, outside the signal handler; while it lasts, an empty
// keyboard gets another Esc, so the next screen out leaves too.
void TakeSignals() {
    const int signals = static_cast<int>(gTermSignals);
    if (gTermSignalsSeen < signals) {
        gTermSignalsSeen = signals;
        RequestTermination();
    }
    if (gTerminating && !KeyWaiting()) PushKey(kKeyEsc);
}
}  // namespace

DisplayBackend& ActiveDisplay() { return *Active(); }

std::unique_ptr<DisplayBackend> InstallDisplayBackend(std::unique_ptr<DisplayBackend> backend) {
    std::unique_ptr<DisplayBackend> previous = std::move(Active());
    Active() = backend ? std::move(backend) : MakeHeadlessDisplay();
    return previous;
}

void OpenDisplay() {
    InstallCloseSignalHandler();
    NoWindow().clear();
    // Only a headless backend is replaced, so a second call keeps the open window. The reason was
    // cleared above and stays empty then.
    if (Active()->Kind() != DisplayKind::Headless) return;
    if (auto window = MakeWindowDisplay(NoWindow())) Active() = std::move(window);
}

std::string NoWindowReason() { return NoWindow(); }

void CloseDisplay() {
    if (Active()->Kind() == DisplayKind::Window) Active() = MakeHeadlessDisplay();
}

DisplayKind CurrentDisplayKind() { return Active()->Kind(); }

void PumpEvents(bool mayIdle) {
    TakeSignals();
    Active()->Pump(mayIdle);
}

void WaitForInput(int timeoutMs) {
    TakeSignals();
    Active()->WaitForInput(timeoutMs);
}

void RequestClose() {
    gCloseRequested = true;
    PushKey(kKeyEsc);
}

bool CloseRequested() {
    TakeSignals();
    return gCloseRequested || gTerminating;
}

bool ConsumeCloseRequest() {
    const bool was = CloseRequested();
    gCloseRequested = false;
    return was;
}

void RequestTermination() {
    gTerminating = true;
    RequestClose();
}

bool TerminationRequested() {
    TakeSignals();
    return gTerminating;
}

void DisplayLost() {
    if (gDisplayLossEnds) RequestTermination();
}

void SetDisplayLossEndsProgram(bool ends) { gDisplayLossEnds = ends; }

// gTermSignalsSeen stays as it is, so signals already taken do not raise the request again.
void ClearTerminationRequest() {
    gTerminating = false;
    gCloseRequested = false;
}

void InstallCloseSignalHandler() {
    static std::atomic<bool> installed{false};
    // The exchange lets only the first call through, however often OpenDisplay runs.
    if (installed.exchange(true)) return;
    // Zeroed flags leave out SA_RESTART, so a blocking system call may return EINTR when a signal
    // arrives; callers have to retry.
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
