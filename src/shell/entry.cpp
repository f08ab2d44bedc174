#include "shell/entry.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include "audio/sound_driver.h"
#include "params/config_file.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "screens/build_progress_screen.h"
#include "shell/command_line.h"
#include "shell/command_line_render.h"
#include "shell/console_screens.h"
#include "shell/main_loop.h"
#include "shell/terminal_progress.h"
#include "synth/build_instrument.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

void StartUp() {
    gSettings.UseFlats = 1;
    ClearAllParams();
    gSettings.RealTimeOff = 0;
    gSettings.RealDraw = 1;
    StartGraphics();
    MouseReset();
    SetMouseRatio(15, 15);
    gSettings.MouseSensitivity = 15;
    if (const std::string config = ConfigFilePath(DirUse::Find); !config.empty() && LoadConfig(config)) {
        SetMouseRatio(gSettings.MouseSensitivity, gSettings.MouseSensitivity);
    }
    RememberParamsAsSaved();
}

// Renders the current parameter set for the command line.
std::string RenderForCommandLine(const std::string& output, bool& abort) {
    TerminalProgress terminal(stderr);
    BuildProgressScreen screen;
    ProgressFanOut progress({&terminal, &screen});
    const BuildSettings settings = BuildSettingsFrom(gSettings, gNoteFrequency);
    const BuildResult r = BuildInstrument(gParams, settings, output, 1, progress);
    terminal.End();
    abort = r.cancelled;
    InterruptAsCancel::Clear();
    if (!r.error) return "";
    return r.message.empty() ? "cannot write the sample file" : r.message;
}

// Writes the failure lines; the exit status: 128 + the signal's number when a
// signal cut the render short, else 1 after a failure, else 0.
int ReportFailures(const RenderReport& report) {
    for (const std::string& line : report.failures) std::fprintf(stderr, "kavrilon: %s\n", line.c_str());
    if (report.aborted && InterruptAsCancel::Signal() != 0) return 128 + InterruptAsCancel::Signal();
    return report.failures.empty() ? 0 : 1;
}

void Interactive(bool writeConfig) {
    RunInteractiveMode();
    if (!writeConfig) return;
    if (const std::string config = ConfigFilePath(); !config.empty() && !SaveConfig(config)) {
        std::fprintf(stderr, "kavrilon: %s: cannot write the configuration: %s\n", config.c_str(),
                     LastFileError().c_str());
    }
}

// Handles the command line; returns the exit status and whether the closing
// screen is shown.
int HandleCommandLine(const CommandLine& cl, bool& closingScreen) {
    int note = 0;
    if (cl.count >= 3) {
        for (const std::string& line : IgnoredArgumentWarnings(cl, gSettings.SampleRate)) {
            std::fprintf(stderr, "kavrilon: %s\n", line.c_str());
        }
        note = ParseNote(cl.arg[2], gSettings.UseFlats);
        if (const auto rate = RateIndexArgument(cl)) {
            gSettings.SampleRateIndex = static_cast<std::uint8_t>(*rate);
            gSettings.SampleRate = SampleRateForIndex(*rate);
        }
    }
    switch (ChooseAction(cl)) {
        case Action::Interactive:
            Interactive(true);
            return 0;
        case Action::Usage: {
            CloseGraph();
            ConsoleWriter w(std::cout, StdoutWantsColours());
            WriteUsageScreen(w);
            WaitForKeyOnTerminal();
            closingScreen = false;
            return 0;
        }
        case Action::InteractiveWithFile:
            LoadParams(cl.arg[0]);  // a failed load starts with the cleared set
            Interactive(true);
            return 0;
        case Action::Batch: {
            SetDisplayLossEndsProgram(false);  // the render goes on without its window
            InterruptAsCancel interrupts;
            return ReportFailures(RenderBatch(cl, note, RenderForCommandLine));
        }
        case Action::Single: {
            SetDisplayLossEndsProgram(false);
            InterruptAsCancel interrupts;
            return ReportFailures(RenderSingle(cl, note, RenderForCommandLine));
        }
    }
    return 0;
}

void ShutDown(bool closingScreen, int argumentCount) {
    StopPlayback();
    ShutdownSound();
    CloseGraph();
    if (!closingScreen) return;
    ConsoleWriter w(std::cout, StdoutWantsColours());
    WriteClosingScreen(w, argumentCount <= 1);
    if (argumentCount <= 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace

int RunProgram(int argc, char** argv) {
    EnsureStandardDescriptors();
    if (!ProgramHomeIsUsable()) return 1;
    SetProgramPath(argc > 0 ? argv[0] : "");
    StartUp();
    const CommandLine cl = ReadCommandLine(argc, argv);
    bool closingScreen = true;
    const int status = HandleCommandLine(cl, closingScreen);
    ShutDown(closingScreen, cl.count);
    return status;
}
