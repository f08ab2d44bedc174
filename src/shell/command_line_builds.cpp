#include "shell/command_line_builds.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "platform/display.h"
#include "shell/run_progress.h"
#include "shell/terminal_progress.h"
#include "synth/instrument_render.h"
#include "synth/sfz_file.h"
#include "synth/soundfont_file.h"
#include "screens/build_progress_screen.h"

namespace {

constexpr std::uint32_t kWavHeaderBytes = 44;

std::string BuildFailure(const PlannedBuild& b, const BuildResult& r) {
    return b.output + ": " + (r.message.empty() ? "cannot write the sample file" : r.message);
}

// The instrument's multisample files, when every key of it was rendered.
void WriteMultisample(const RenderPlan& plan, const PlannedInstrument& instrument, const BuildResults& results,
                      const RenderRequest& request, std::vector<std::string>& failures) {
    std::vector<RenderedKey> keys;
    bool failed = false;
    for (const std::size_t i : instrument.builds) {
        const std::optional<BuildResult>& r = results[i];
        if (!r || r->cancelled) return;  // a cancelled run leaves its multisamples unwritten
        failed = failed || r->error;
        keys.push_back({plan.builds[i].note, plan.builds[i].output});
    }
    const std::vector<std::pair<bool, std::string>> files = {{request.sfz, instrument.base + ".sfz"},
                                                             {request.sf2, instrument.base + ".sf2"}};
    for (const auto& [wanted, name] : files) {
        if (!wanted) continue;
        if (failed) {
            failures.push_back(name + ": not written, since not every key was rendered");
            continue;
        }
        if (name.ends_with(".sfz")) {
            if (!WriteSfzFile(name, instrument.name, keys)) failures.push_back(name + ": cannot write the SFZ file");
            continue;
        }
        const BuildSettings& s = plan.builds[instrument.builds.front()].settings;
        SoundFontInput input{instrument.name, keys, s.WavOutput ? kWavHeaderBytes : 0,
                             static_cast<std::uint32_t>(SampleRateForIndex(s.SampleRateIndex))};
        if (std::string error = WriteSoundFontFile(name, input); !error.empty()) failures.push_back(name + ": " + error);
    }
}

// Ctrl-C cancels the build, also when no progress line is shown.
class InterruptCancels : public BuildProgress {
public:
    bool CancelRequested() override { return InterruptAsCancel::Requested(); }
};

// A command-line render opens no window: its progress screens are drawn only
// where something shows them (the scripted display of tests).
bool ScreenShown() { return CurrentDisplayKind() != DisplayKind::Headless; }

// The build on no more threads than its voices are worth.
BuildSettings WithWorthwhileThreads(const PlannedBuild& b, const InstrumentParams& p) {
    BuildSettings s = b.settings;
    s.Threads = std::max(1, std::min(s.Threads, WorthwhileVoiceThreads(p)));
    return s;
}

BuildResult Build(const PlannedBuild& b, BuildProgress& progress) {
    const InstrumentParams p = b.ParamsToRender();
    return BuildInstrument(p, WithWorthwhileThreads(b, p), b.output, b.sample, progress);
}

// One build at a time, shown as before: a line per file on the terminal and
// the build's own progress screen.
BuildResult BuildShownAlone(const PlannedBuild& b, BuildProgress& run, bool quiet) {
    TerminalProgress terminal(stderr);
    BuildProgressScreen screen;
    InterruptCancels interrupt;
    std::vector<BuildProgress*> shown = {&run, &interrupt};
    if (ScreenShown()) shown.insert(shown.begin(), &screen);
    if (!quiet) shown.push_back(&terminal);
    ProgressFanOut progress(shown);
    const BuildResult r = Build(b, progress);
    terminal.End();
    return r;
}

// Several at once report only to the run, whose progress the main thread shows.
BuildResult BuildInParallel(const PlannedBuild& b, BuildProgress& run) {
    return Build(b, run);
}

std::string NoteTextOfRun(const RenderPlan& plan) {
    const PlannedBuild& first = plan.builds.front();
    for (const PlannedBuild& b : plan.builds) {
        if (b.note != first.note) return "several";
    }
    return NoteText(first.note, first.settings.UseFlats);
}

// Builds side by side allocate and free the same large blocks build after
// build. Kept in the process for the next build instead of handed back to
// the system (and faulted in again, page by page, which holds up every
// thread of the process while the pages are mapped and unmapped), they cost
// nothing the second time; the process's peak memory stays the same.
void KeepFreedMemoryForTheNextBuilds() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace

std::vector<std::string> RunRenderPlan(const RenderPlan& plan, const RenderRequest& request,
                                       const BuildFunction& build, RunDisplay& display) {
    const BuildResults results = RunBuilds(plan.builds, request.jobs, build, display);
    std::vector<std::string> failures;
    for (const RenderPlan::Step& step : plan.steps) {
        if (!step.failure.empty()) {
            failures.push_back(step.failure);
            continue;
        }
        const PlannedBuild& b = plan.builds[step.build];
        if (results[step.build] && results[step.build]->error) failures.push_back(BuildFailure(b, *results[step.build]));
        const PlannedInstrument& instrument = plan.instruments[b.instrument];
        if ((request.sfz || request.sf2) && instrument.builds.size() > 1 && instrument.builds.back() == step.build) {
            WriteMultisample(plan, instrument, results, request, failures);
        }
    }
    return failures;
}

int RenderFromCommandLine(const RenderPlan& plan, const RenderRequest& request) {
    std::vector<std::string> failures;
    if (request.jobs <= 1 || plan.builds.size() <= 1) {
        RunDisplays interruptOnly({});  // each build shows its own progress
        const bool quiet = request.quiet;
        failures = RunRenderPlan(
            plan, request, [quiet](const PlannedBuild& b, BuildProgress& run) { return BuildShownAlone(b, run, quiet); },
            interruptOnly);
    } else {
        KeepFreedMemoryForTheNextBuilds();
        const int jobs = std::min<int>(request.jobs, static_cast<int>(plan.builds.size()));
        RunProgressLine line(stderr);
        RunProgressScreen screen(std::to_string(plan.builds.size()) + " builds, " + std::to_string(jobs) + " at once",
                                 SampleRateForIndex(plan.builds.front().settings.SampleRateIndex),
                                 NoteTextOfRun(plan));
        std::vector<RunDisplay*> shown;
        if (ScreenShown()) shown.push_back(&screen);
        if (!request.quiet) shown.push_back(&line);
        RunDisplays displays(shown);
        failures = RunRenderPlan(plan, request, BuildInParallel, displays);
    }
    // A signal cut the run short: 128 + its number, so a script can tell. What
    // comes after the renders (these lines, the closing screen) cannot cut it.
    const int signal = InterruptAsCancel::Signal();
    InterruptAsCancel::RendersFinished();
    for (const std::string& line : failures) std::fprintf(stderr, "kavrilon: %s\n", line.c_str());
    if (signal != 0) return 128 + signal;
    return failures.empty() ? 0 : 1;
}
