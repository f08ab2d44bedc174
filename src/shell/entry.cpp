#include "shell/entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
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
#include "platform/processors.h"
#include "platform/signals.h"
#include "shell/command_line.h"
#include "shell/command_line_builds.h"
#include "shell/command_line_render.h"
#include "shell/option_help.h"
#include "shell/play_mode.h"
#include "shell/options.h"
#include "shell/console_screens.h"
#include "shell/desktop_program.h"
#include "shell/live_session.h"
#include "shell/main_loop.h"
#include "shell/terminal_progress.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// With window, the interactive program's graphics start (and its window
// opens); a render and the usage screen need neither, so SDL2 never loads.
void StartUp(bool window) {
    gSettings.UseFlats = 1;
    ClearAllParams();
    gSettings.RealTimeOff = 0;
    gSettings.RealDraw = 1;
    if (window) StartGraphics();
    MouseReset();
    SetMouseRatio(15, 15);
    gSettings.MouseSensitivity = 15;
    if (const std::string config = ConfigFilePath(DirUse::Find); !config.empty() && LoadConfig(config)) {
        SetMouseRatio(gSettings.MouseSensitivity, gSettings.MouseSensitivity);
    }
    RememberParamsAsSaved();
}

// A file or wildcard render, with the options' keys, jobs and multisample files.
int RenderWithOptions(const CommandLine& cl, int note, const Options& options, bool& closingScreen) {
    if (options.keys.useFlats) gSettings.UseFlats = *options.keys.useFlats;
    if (options.sfz && gSettings.WavOutput == 0) {
        std::fprintf(stderr, "kavrilon: --sfz needs .wav output, and the setup chose .smp\n");
        closingScreen = false;
        return 2;
    }
    SetDisplayLossEndsProgram(false);  // the render goes on without its window
    const bool batch = ChooseAction(cl) == Action::Batch;
    const RenderPlan plan = batch ? PlanBatch(cl, note, options.keys.notes) : PlanSingle(cl, note, options.keys.notes);
    if (const std::string failure = options.sfz ? SfzNameFailure(plan) : ""; !failure.empty()) {
        std::fprintf(stderr, "kavrilon: %s\n", failure.c_str());
        closingScreen = false;
        return 2;
    }
    if (options.keysGiven) MakeKeyOutputDirectories(plan);
    const RenderRequest request{options.jobs > 0 ? options.jobs : UsableCores(), options.quiet, options.sfz,
                                options.sf2};
    return RenderFromCommandLine(plan, request);
}

// The interactive program needs its window: without one (and without
// SDL_VIDEODRIVER asking for none) one line says why, and the status is 1.
bool HasWindow(bool& closingScreen) {
    const std::string why = NoWindowReason();
    if (why.empty()) return true;
    std::fprintf(stderr, "kavrilon: %s; the interactive program needs a window (to render without one: "
                 "kavrilon FILE OUT)\n", why.c_str());
    closingScreen = false;
    return false;
}

void Interactive(bool writeConfig, const Options& options) {
    {
        const LiveSession live(options);
        RunInteractiveMode();
    }
    if (!writeConfig) return;
    if (const std::string config = ConfigFilePath(); !config.empty() && !SaveConfig(config)) {
        std::fprintf(stderr, "kavrilon: %s: cannot write the configuration: %s\n", config.c_str(),
                     LastFileError().c_str());
    }
}

// Writes a console screen to standard output. It is made in a string stream:
// the program uses none of the standard stream objects, so that no run pays
// for setting up std::cout and its kin (and their locale) as it starts.
template <typename Write>
void WriteConsoleScreen(Write write) {
    std::ostringstream text;
    ConsoleWriter w(text, StdoutWantsColours());
    write(w);
    const std::string screen = text.str();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    std::fflush(stdout);
}

// Handles the command line; returns the exit status and whether the closing
// screen is shown.
int HandleCommandLine(const CommandLine& cl, const Options& options, bool& closingScreen) {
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
            if (!HasWindow(closingScreen)) return 1;
            Interactive(true, options);
            return 0;
        case Action::Usage: {
            CloseGraph();
            WriteConsoleScreen([](ConsoleWriter& w) { WriteUsageScreen(w); });
            WaitForKeyOnTerminal();
            closingScreen = false;
            return 0;
        }
        case Action::Batch:
        case Action::Single:
            return RenderWithOptions(cl, note, options, closingScreen);
        case Action::InteractiveWithFile:
            if (!HasWindow(closingScreen)) return 1;
            LoadParams(cl.arg[0]);  // a failed load starts with the cleared set
            Interactive(true, options);
            return 0;
    }
    return 0;
}

void ShutDown(bool closingScreen, int argumentCount) {
    StopPlayback();
    ShutdownSound();
    CloseGraph();
    if (!closingScreen) return;
    WriteConsoleScreen([argumentCount](ConsoleWriter& w) { WriteClosingScreen(w, argumentCount <= 1); });
    if (argumentCount <= 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Writes an answer to standard output whole; false, with "write error" and
// the reason on stderr, when it cannot (a full disk, a closed descriptor).
bool WriteAnswer(const std::string& text) {
    int error = StandardDescriptorWasClosed(1) ? EBADF : 0;
    for (std::size_t done = 0; error == 0 && done < text.size();) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : ENOSPC;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (error == 0) return true;
    std::fprintf(stderr, "kavrilon: write error: %s\n", std::strerror(error));
    return false;
}

std::vector<std::string> AfterProgramName(const ParsedArguments& args) {
    return {args.positional.begin() + 1, args.positional.end()};
}

// --help, --version and bad options are answered before the program starts
// up; returns the exit status, or -1 to go on.
int AnswerWithoutStarting(const ParsedArguments& args, const CommandLine& cl) {
    const Action action = ChooseAction(cl);
    const bool renders = !args.options.play && (action == Action::Batch || action == Action::Single);
    std::string error = args.error;
    if (error.empty() && !args.options.help && !args.options.version) {
        error = CheckOptionsForRendering(args.options, renders);
        if (error.empty()) error = CheckLiveOptions(args.options, renders);
        if (error.empty() && args.options.play) error = ReadPlayArguments(AfterProgramName(args)).error;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "kavrilon: %s\n", error.c_str());
        return 2;
    }
    if (args.options.help) {
        std::ostringstream text;
        WriteOptionHelp(text);
        return WriteAnswer(text.str()) ? 0 : 1;
    }
    // Without a stream, whose locale would be set up for this line alone.
    if (args.options.version) return WriteAnswer(std::string(kVersionText) + "\n") ? 0 : 1;
    return -1;
}

// The play mode opens no window: only the configuration is read (its rate).
int PlayFromFile(const ParsedArguments& args) {
    if (const std::string config = ConfigFilePath(DirUse::Find); !config.empty()) LoadConfig(config);
    return RunPlayMode(args.options, ReadPlayArguments(AfterProgramName(args)));
}

}  // namespace

int RunProgram(int argc, char** argv) {
    EnsureStandardDescriptors();
    IgnoreFileSizeLimitSignal();
    if (!ProgramHomeIsUsable()) return 1;
    SetProgramPath(argc > 0 ? argv[0] : "");
    const ParsedArguments args = ParseOptions(argc, argv);
    std::vector<const char*> positional;
    for (const std::string& a : args.positional) positional.push_back(a.c_str());
    const CommandLine cl = ReadCommandLine(static_cast<int>(positional.size()), positional.data());
    if (const int status = AnswerWithoutStarting(args, cl); status >= 0) return status;
    const Action action = ChooseAction(cl);
    const bool desktop = args.options.play || action == Action::Interactive || action == Action::InteractiveWithFile;
    if (desktop && HandsDesktopOver()) return RunDesktopProgram(argv);
    if (args.options.play) return PlayFromFile(args);
    // A render's signal handling comes before anything else (the graphics
    // among it), so that a signal at any moment cancels the render.
    std::optional<InterruptAsCancel> interrupts;
    if (action == Action::Batch || action == Action::Single) interrupts.emplace();
    StartUp(action == Action::Interactive || action == Action::InteractiveWithFile);
    bool closingScreen = !args.options.quiet;
    const int status = HandleCommandLine(cl, args.options, closingScreen);
    ShutDown(closingScreen, cl.count);
    return status;
}
