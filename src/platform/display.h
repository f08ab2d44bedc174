// Presentation of the framebuffer and the source of input events.
//
// One backend is active at a time: a window (SDL2), headless (no window; the
// same framebuffer, no input), or the scripted backend of tests. The polling
// loops never call the backend directly: reading the keyboard or the pointer
// pumps it, and so does Delay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class DisplayKind { Headless, Window, Scripted };

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual DisplayKind Kind() const = 0;
    // One polling pass: takes pending input, presents the frame when due.
    // With mayIdle, a pass that finds nothing new waits about a millisecond.
    virtual void Pump(bool mayIdle) = 0;
    virtual std::uint64_t NowMs() = 0;
    virtual void Delay(int ms) = 0;
    // Nothing happened on the last pass: presents what is due, then waits
    // until an input event arrives or timeoutMs passes. The scripted backend
    // counts it as one idle pass.
    virtual void WaitForInput(int /*timeoutMs*/) { Pump(true); }
    // The pointer was moved by the program.
    virtual void WarpPointer(int /*x*/, int /*y*/) {}
};

// Chooses the backend: a window when a display is available and
// SDL_VIDEODRIVER is not "dummy", else headless. Keeps an installed
// scripted backend. The window is titled "Orvella 2.1".
void OpenDisplay();
// Why the last OpenDisplay found no window to open ("no display answers at
// DISPLAY=:59"), or "" when it opened one, kept a script, or stayed headless
// because SDL_VIDEODRIVER asked for that.
std::string NoWindowReason();
// Closes the window (if any); the framebuffer stays.
void CloseDisplay();
DisplayKind CurrentDisplayKind();

// Replaces the active backend and returns the previous one (used by the
// scripted display of tests).
std::unique_ptr<DisplayBackend> InstallDisplayBackend(std::unique_ptr<DisplayBackend> backend);

// The active backend (headless until OpenDisplay or a script installs another).
DisplayBackend& ActiveDisplay();

// One polling pass (see DisplayBackend::Pump).
void PumpEvents(bool mayIdle = true);
// Waits for input (see DisplayBackend::WaitForInput).
void WaitForInput(int timeoutMs);

// Writes the framebuffer as an indexed PNG; false when the file cannot be written.
// With exclusive, an existing file is never replaced.
bool SavePng(const std::string& path, bool exclusive = false);

// Saves "kavrilon-screen-N.png" in the current directory, N counting up from
// 1 and never replacing a file. Returns the name, or "" on failure.
std::string SaveScreenshot();

// The user asked the program to end (window close button): an Esc is
// queued, so every screen leaves as on Esc, and the flag stays set until
// consumed, so the start screen can ask whether to exit.
void RequestClose();
bool CloseRequested();
// Returns whether a close request was pending and clears it (a termination
// request is never cleared).
bool ConsumeCloseRequest();
// The program must end without asking (SIGTERM, SIGHUP, the display went
// away): a close request that stays set, with an Esc queued on every pass
// that finds the keyboard empty, so every screen and box unwinds.
void RequestTermination();
bool TerminationRequested();
// Forgets a termination request (tests).
void ClearTerminationRequest();
// The window's display server went away: a termination request, unless
// SetDisplayLossEndsProgram(false) (a command-line render goes on without its
// window). Called by the window backend, once.
void DisplayLost();
void SetDisplayLossEndsProgram(bool ends);
// SIGTERM and SIGHUP become a termination request (installed by OpenDisplay).
void InstallCloseSignalHandler();
