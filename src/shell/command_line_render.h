// Rendering from the command line: what one parameter file, or every file a
// wildcard matches, is rendered into, planned before any build starts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "params/instrument_params.h"
#include "shell/command_line.h"
#include "synth/build_types.h"

// One build: a loaded parameter set (shared by the builds of one file), the
// note and settings it is rendered with, and the output file.
struct PlannedBuild {
    std::shared_ptr<const InstrumentParams> params;
    int note = 0;            // the note rendered
    BuildSettings settings;  // with the note's frequency
    std::string output;
    int sample = 1;          // the sample number the progress screen shows
    std::size_t instrument = 0;  // index into RenderPlan::instruments

    // The build's own copy of the parameter set, at its note.
    InstrumentParams ParamsToRender() const;
};

// One loaded parameter file and the builds made of it.
struct PlannedInstrument {
    std::string base;  // the output name without key number and extension
    std::string name;  // the instrument's name
    std::vector<std::size_t> builds;
};

// In name order, each step is either a failure line or a build.
struct RenderPlan {
    struct Step {
        std::string failure;
        std::size_t build = 0;  // index into builds, when failure is ""
    };
    std::vector<Step> steps;
    std::vector<PlannedBuild> builds;
    std::vector<PlannedInstrument> instruments;
};

// file1 (or file1 + ".kvx") into the name built from file2. With keys, one
// build per note, each file named with its key number (a single note keeps
// the plain name); without, the note argument (0: the file's own note).
RenderPlan PlanSingle(const CommandLine& cl, int note, const std::vector<int>& keys = {});

// Every match of the wildcard in file1, into the directory named by file2
// (created when missing), each at every note of keys.
RenderPlan PlanBatch(const CommandLine& cl, int note, const std::vector<int>& keys = {});

// For --sfz: the failure line for the first sample whose name an SFZ file
// cannot hold, or "".
std::string SfzNameFailure(const RenderPlan& plan);

// For --keys: makes each instrument's output directory when it is missing,
// as a batch makes its output directory (a failure shows on its builds).
void MakeKeyOutputDirectories(const RenderPlan& plan);

// The output name of one build of a multi-key render: base + key number + extension.
std::string KeyOutputName(const std::string& base, int note, bool wav);
