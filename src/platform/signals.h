// Signals that end a command-line render, and the standard descriptors.
#pragma once

// While alive, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE ask the running
// build to cancel instead of killing the program. A second one before
// Clear() ends the program at once with status 128 + its number, after
// removing the temporary files of the builds under way. A render makes one
// before anything else (the window's close handler then stays out, so that
// a signal at any moment of the render cancels it).
class CancelOnSignals {
public:
    CancelOnSignals();
    ~CancelOnSignals();
    CancelOnSignals(const CancelOnSignals&) = delete;
    CancelOnSignals& operator=(const CancelOnSignals&) = delete;

    // True when a signal asked to cancel since the last Clear().
    static bool Requested();
    // The number of the first signal that asked to cancel, 0 when none did
    // (kept across Clear()).
    static int Signal();
    // Forgets the request (after a build has finished), so a later signal
    // cancels again instead of ending the program.
    static void Clear();
    // Whether one is alive.
    static bool Active();
    // The renders are over: from now on SIGPIPE is ignored, so that writing
    // the closing lines to a closed pipe fails quietly instead of cancelling.
    static void RendersFinished();
};

// SIGXFSZ is ignored, so that a write past the file-size limit fails with
// EFBIG and is reported like a full disk instead of killing the program.
void IgnoreFileSizeLimitSignal();

// Opens /dev/null on descriptors 0, 1 and 2 where they are closed, so that a
// file the program opens can never take the place of standard output.
void EnsureStandardDescriptors();
// Whether EnsureStandardDescriptors() found descriptor fd (0 to 2) closed.
bool StandardDescriptorWasClosed(int fd);
