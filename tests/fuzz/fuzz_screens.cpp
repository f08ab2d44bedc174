// Fuzz target: a tour of the screens through the scripted display. The
// input's first byte picks where the tour starts (the main loop, the start
// screen, any screen of the start screen's codes, a voice's editor, its
// modulator editor, transform, filter setup, combining and take-sample
// screens, the help); the rest is a script of pointer moves, clicks, drags,
// keys and waits. At the script's end the program is asked to end without
// asking, which must unwind every screen. The instrument is
// examples/organ.kvx; files the screens write go to a scratch directory,
// emptied after every input.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "help/help_viewer.h"
#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "screens/global/start_screen.h"
#include "screens/screen_state.h"
#include "screens/voice/combine_screen.h"
#include "screens/voice/filter_setup.h"
#include "screens/voice/take_sample.h"
#include "screens/voice/transform_screen.h"
#include "screens/voice/voice_editor.h"
#include "shell/screen_dispatch.h"
#include "support/program_state.h"

namespace {

namespace fs = std::filesystem;

void Editor(bool modulator) {
    CurrentVoice = 1;
    if (modulator) {
        RunVoiceEditor(kModulatorEditor);
    } else {
        EditVoice();
    }
}

using Entry = void (*)();
const Entry kEntries[] = {
    [] { RunMainLoop(ProgramScreens()); },
    [] { RunStartScreen(); },
    [] { RunScreenForCode(1000); },
    [] { RunScreenForCode(1050); },
    [] { RunScreenForCode(1100); },
    [] { RunScreenForCode(1150); },
    [] { RunScreenForCode(1200); },
    [] { RunScreenForCode(1250); },
    [] { RunScreenForCode(1260); },
    [] { RunScreenForCode(1270); },
    [] { RunScreenForCode(1300); },
    [] { RunScreenForCode(1350); },
    [] { RunScreenForCode(1360); },
    [] { Editor(false); },
    [] { Editor(true); },
    [] { TransformScreen(1); },
    [] { FilterSetupScreen(1); },
    [] { CombineVoices(2, 1); },
    [] { TakeSample(1, 0); },
    [] { ShowHelp(2, 0); },
};

const int kKeys[] = {kKeyEsc, kKeyEnter, kKeyBackspace, kKeyTab, kKeyCtrlZ, kKeyCtrlY, ' ', 'a', 'b', 'c', 'd',
                     'e', 'f', 'h', 'i', 'l', 'm', 'n', 'o', 'p', 'r', 's', 't', 'x', '0', '5', '-', '.', '/'};
const int kScanCodes[] = {kScanF1, kScanUp, kScanDown, kScanLeft, kScanRight, kScanHome, kScanEnd,
                          kScanPageUp, kScanPageDown, kScanInsert, kScanDelete};

template <typename T, std::size_t N>
T Pick(const T (&table)[N], std::uint8_t b) {
    return table[b % N];
}

int X(std::uint8_t b) { return b * 640 / 256; }
int Y(std::uint8_t b) { return b * 480 / 256; }

// Three bytes a step: what (top three bits) and how long after (the rest),
// then two values.
Script ScriptOf(const std::uint8_t* data, std::size_t size) {
    Script s;
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const std::uint8_t a = data[i + 1];
        const std::uint8_t b = data[i + 2];
        const int hold = 1 + (data[i] & 31);
        switch (data[i] >> 5) {
            case 0:
            case 1: s.MoveTo(X(a), Y(b)).WaitPasses(hold).Press().WaitPasses(hold).Release(); break;
            case 2: s.MoveTo(X(a), Y(b)).WaitPasses(hold).Press(kRightButton).WaitPasses(hold).Release(); break;
            case 3: s.Press().WaitPasses(hold).MoveTo(X(a), Y(b)).WaitPasses(hold).Release(); break;
            case 4: s.Key(Pick(kKeys, a)); break;
            case 5: s.ExtendedKey(Pick(kScanCodes, a)); break;
            case 6: s.MoveTo(X(a), Y(b)); break;
            default: s.WaitPasses(a); break;
        }
        s.WaitPasses(hold);
    }
    return s.Call([] { RequestTermination(); });
}

struct Tour {
    fs::path scratch;
    InstrumentParams organ{};
};

char gScratch[] = "/tmp/kavrilon-fuzz-XXXXXX";

void RemoveScratch() {
    std::error_code ec;
    fs::remove_all(gScratch, ec);
}

// KAVRILON_HOME and the working directory in a scratch directory of the
// run's own, removed when the fuzzer exits.
const Tour& SetUpOnce() {
    static const Tour tour = [] {
        Tour t;
        if (::mkdtemp(gScratch) == nullptr) std::abort();
        std::atexit(RemoveScratch);
        t.scratch = gScratch;
        ::setenv("KAVRILON_HOME", t.scratch.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestProcess& p = TheTestProcess();
        p.home = t.scratch.string();
        p.workingDir = t.scratch / "cwd";
        fs::create_directories(p.workingDir);
        ResetProgramState();
        LoadParams(std::string(KAVRILON_SOURCE_DIR) + "/examples/organ.kvx");
        t.organ = gParams;
        return t;
    }();
    return tour;
}

void EmptyWorkingDir() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(TheTestProcess().workingDir, ec))
        fs::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Tour& tour = SetUpOnce();
    ResetProgramState();
    gParams = tour.organ;
    SetVoiceGridFromCount();
    RememberParamsAsSaved();
    {
        ScriptedDisplay run(ScriptOf(data + 1, size - 1), 20000);
        Pick(kEntries, data[0])();
    }
    ClearTerminationRequest();
    EmptyWorkingDir();
    return 0;
}
