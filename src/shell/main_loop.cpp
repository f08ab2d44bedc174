/*
 * Shows the start screen repeatedly and acts on the code it returns: a voice code opens the
 * editor, a combine code merges voices, and codes from 1000 to 1370 go through the kScreens table.
 * CurrentVoice carries the code from step to step, and 255 in it ends the loop. RunInteractiveMode
 * installs the help viewer, runs the loop, stops playback and then keeps a changed parameter set
 * if the program was told to end.
 */
#include "shell/main_loop.h"

#include <cstdint>
#include <cstdio>

#include "audio/sound_driver.h"
#include "help/help_viewer.h"
#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/global/flanger_screen.h"
#include "screens/global/make_instrument_screen.h"
#include "screens/global/resonance_screen.h"
#include "screens/global/smoothing_screen.h"
#include "screens/global/start_screen.h"
#include "screens/global/band_width_screen.h"
#include "screens/screen_state.h"
#include "screens/setup/file_dialogs.h"
#include "screens/setup/randomize_screen.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/voices_params_screen.h"
#include "screens/voice/combine_screen.h"
#include "screens/voice/voice_editor.h"
#include "shell/screen_dispatch.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kExitCode = 255;
constexpr const char* kRecoveryName = "kavrilon-recovered.kvx";
constexpr int kStartHelpTopic = 2;  // "The Start screen (1)"

// The table calls functions without arguments, so the topic is bound here.
void ShowStartScreenHelp() { ShowHelp(kStartHelpTopic, 0); }

struct ScreenEntry {
    int code;
    void (*run)();
};

// The screens reached from the start screen's buttons and keys. A code that
// is not listed shows the start screen again.
constexpr ScreenEntry kScreens[] = {
    {1000, VoicesParamsScreen},
    {1050, RandomizeScreen},
    {1100, MakeInstrumentScreen},
    {1150, ResonanceScreen},
    {1200, SmoothingScreen},
    {1250, SetupScreen},
    {1260, FlangerScreen},
    {1270, BandWidthScreen},
    {1300, SaveParamsDialog},
    {1350, LoadParamsDialog},
    {1360, ClearParamsDialog},
    {1370, ShowStartScreenHelp},
};

bool IsVoice(int code) { return code >= 1 && code <= VoiceLimit(gParams); }

// With a voice limit of 8, codes 1 to 8 are voices and 17 to 24 are combine targets; 9 to 16 match
// neither test and lead back to the start screen. The limit is read from the parameters on each
// call, as a screen may have changed them.
bool IsCombine(int code) {
    const int n = VoiceLimit(gParams);
    return code > 2 * n && code <= 3 * n;
}

void SetCurrent(int code) { CurrentVoice = static_cast<std::uint16_t>(code); }

}  // namespace

void RunScreenForCode(int code) {
    for (const ScreenEntry& e : kScreens) {
        if (e.code == code) {
            e.run();
            return;
        }
    }
}

void RunMainLoop(const InteractiveScreens& screens) {
    MarkedVoice = 0;
    do {
        int code = screens.startScreen();
        if (code < kExitCode) ++code;  // cells are 0-based, voices 1-based
        SetCurrent(code);
        while (IsVoice(CurrentVoice)) SetCurrent(screens.editVoice());
        if (IsCombine(CurrentVoice)) {
            // With a limit of 8, code 19 means target voice 3.
            const int target = CurrentVoice - 2 * VoiceLimit(gParams);
            if (screens.combine(MarkedVoice, target)) {
                // The target becomes current before the editor opens, replacing the combine code.
                // When the combination is refused, the code stays and the start screen comes next.
                SetCurrent(target);
                screens.editVoice();
            }
        }
        // These bounds enclose the codes of kScreens; an entry outside them would not be reached
        // from this loop.
        if (CurrentVoice >= 1000 && CurrentVoice <= 1370) screens.runScreen(CurrentVoice);
    } while (CurrentVoice != kExitCode);
}

InteractiveScreens ProgramScreens() {
    return {RunStartScreen, EditVoice, CombineVoices, RunScreenForCode};
}

void ShowHelpTopic(int topic) { ShowHelp(topic, 0); }

// The name is appended without a separator, so the directory has to end in one. The path is
// returned without a check that a copy exists; it is empty when there is no directory.
std::string RecoveredInstrumentPath() {
    const std::string dir = StateDir(DirUse::Find);
    return dir.empty() ? "" : dir + kRecoveryName;
}

void KeepChangedParams() {
    // Both conditions are needed: after an ordinary exit nothing is written, and neither is a set
    // that equals the one last loaded or saved.
    if (!TerminationRequested() || !ParamsChangedSinceSaved()) return;
    const std::string dir = StateDir();
    if (dir.empty()) return;  // refused, with its reason on stderr
    const std::string path = dir + kRecoveryName;
    if (WriteParamImage(gParams, path)) {
        std::fprintf(stderr, "kavrilon: the changed instrument was kept in %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "kavrilon: %s: cannot keep the changed instrument: %s\n", path.c_str(),
                     LastFileError().c_str());
    }
}

void RunInteractiveMode() {
    SetHelpViewer(ShowHelpTopic);
    RunMainLoop(ProgramScreens());
    StopPlayback();
    KeepChangedParams();
}
