// Runs the planned builds of a command-line render: one after another, or
// several at once on threads, each build on its own copy of its parameter set
// and settings.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "shell/command_line_render.h"
#include "synth/build_instrument.h"

// How far the whole run is.
struct RunCounts {
    int filesDone = 0;
    int filesTotal = 0;
    long blocksDone = 0;
    long blocksTotal = 0;
};

// The whole run's progress, shown and polled by the thread that started the
// run while the builds work.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    virtual void Show(const RunCounts& /*counts*/) {}
    virtual bool CancelRequested() { return false; }
};

// Renders one build, reporting to `progress` (which also says when to cancel).
using BuildFunction = std::function<BuildResult(const PlannedBuild& build, BuildProgress& progress)>;

// By build index; empty for the builds that were never started.
using BuildResults = std::vector<std::optional<BuildResult>>;

// Runs up to `jobs` builds at once (1: one after another on this thread, the
// display told after each build and asked before each whether to cancel).
// The cores the builds leave free go to the builds' voices: a single build
// runs on `jobs` threads, and in a run of several the builds share the cores
// that the other builds leave (the last builds of a run take them up as the
// others end). The thread counts change no byte of any output.
// Of the builds free to start, the longest starts first (BuildWorkEstimate;
// equal ones in plan order); a build whose output a
// build before it also writes waits for that one, so the last one wins as in
// a run of one job. Once a build is cancelled or the display asks to cancel,
// every running build is cancelled and no new one starts.
BuildResults RunBuilds(const std::vector<PlannedBuild>& builds, int jobs, const BuildFunction& build,
                       RunDisplay& display);
