// Every piece of program-wide state, layer by layer, and how a test starts
// from it fresh. test_main calls ResetProgramState() before every test, so a
// test binary passes whole, shuffled or one test at a time alike. A binary
// links only its own layer and those below; KAVRILON_TEST_LINKS_<LAYER>
// (CMakeLists.txt) says which, and only their state is reset.
//
// A new global, function-level static or process setting belongs here, or
// better, becomes a value passed in.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/headless_display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/signals.h"

#if KAVRILON_TEST_LINKS_PARAMS
#include "params/instrument_params.h"
#include "params/param_file.h"
#include "params/settings.h"
#endif
#if KAVRILON_TEST_LINKS_SYNTH
#include "synth/render_kernels.h"
#endif
#if KAVRILON_TEST_LINKS_UI
#include "ui/drawing.h"
#include "ui/mouse.h"
#include "ui/undo_history.h"
#endif
#if KAVRILON_TEST_LINKS_AUDIO
#include "audio/sound_driver.h"
#endif
#if KAVRILON_TEST_LINKS_SCREENS
#include "screens/screen_state.h"
#include "screens/voice/take_sample.h"
#endif

// The process's own settings: the private KAVRILON_HOME and the working
// directory inside it that test_main made for the run (so a name without a
// directory lands there too), which a test may change.
struct TestProcess {
    std::string home;
    std::filesystem::path workingDir;
};
inline TestProcess& TheTestProcess() {
    static TestProcess p;
    return p;
}

// platform/: the display backend (headless; a script installs its own), the
// close and termination requests and whether a lost display ends the program
// (a command-line render turns that off), the keyboard queue, the pointer,
// the signal-cancel request and the thread's last file error. Memos that last
// the whole run and change no result are kept: the directories already
// refused (paths.cpp), the run's temporary directory, the screenshot number
// (the next free name is looked for anyway), the temporary files registered
// for removal on a signal.
inline void ResetPlatformState() {
    InstallDisplayBackend(MakeHeadlessDisplay());
    ClearTerminationRequest();
    SetDisplayLossEndsProgram(true);
    FlushKeyboard();
    ResetPointer();
    CancelOnSignals::Clear();
    SetFileError("");
    const TestProcess& p = TheTestProcess();
    if (!p.home.empty()) ::setenv("KAVRILON_HOME", p.home.c_str(), 1);
    ::unsetenv("KAVRILON_DATA");
    std::error_code ec;
    if (!p.workingDir.empty()) std::filesystem::current_path(p.workingDir, ec);
}

// params/: the parameter set and its companions (note frequency, voice
// grid), the settings, and the set last loaded or saved.
inline void ResetParamsState() {
#if KAVRILON_TEST_LINKS_PARAMS
    gSettings = Settings{};
    gParams = DefaultParams();
    ClearAllParams();
    RememberParamsAsSaved();
#endif
}

// synth/ keeps nothing between builds (a build's state is its own object)
// but the renderer's kernel width, chosen at start-up (KAVRILON_SIMD or the
// widest the processor runs); tests of the other widths switch it.
inline void ResetSynthState() {
#if KAVRILON_TEST_LINKS_SYNTH
    static const KernelWidth kStartWidth = ActiveKernels().width;
    UseKernels(kStartWidth);
#endif
}

// ui/: the graphics kit and the framebuffer, the mouse layer, the undo history.
inline void ResetUiState() {
#if KAVRILON_TEST_LINKS_UI
    StartGraphics();
    MouseReset();
    ProgramHistory() = UndoHistory{};
#endif
}

// audio/: the sound card, its registers and its device (the desktop's audio,
// SDL's dummy driver under the tests, opened at first use).
inline void ResetAudioState() {
#if KAVRILON_TEST_LINKS_AUDIO
    ResetSoundCard();
#endif
}

// screens/ and help/: the current and marked voice, what take-sample keeps
// for the rest of the run. (The waveform view's recompute count only ever
// grows; tests compare two readings of it.) shell/ keeps no state of its own.
inline void ResetScreensState() {
#if KAVRILON_TEST_LINKS_SCREENS
    CurrentVoice = 0;
    MarkedVoice = 0;
    ResetTakeSample();
#endif
}

inline void ResetProgramState() {
    ResetPlatformState();
    ResetParamsState();
    ResetSynthState();
    ResetUiState();
    ResetAudioState();
    ResetScreensState();
}
