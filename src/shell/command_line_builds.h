// Runs a command-line render's plan: the builds (one after another or
// several at once), then the SFZ and SoundFont files of multi-key renders.
#pragma once

#include <string>
#include <vector>

#include "shell/command_line_render.h"
#include "shell/parallel_builds.h"

struct RenderRequest {
    int jobs = 1;  // builds at once
    bool quiet = false;  // no progress line
    bool sfz = false;    // NAME.sfz for each instrument rendered at several keys
    bool sf2 = false;    // NAME.sf2 likewise
};

// Runs the builds and writes the multisample files of every instrument whose
// keys were all rendered. Returns the failure lines in name order (each
// file's, then its instrument's multisample files').
std::vector<std::string> RunRenderPlan(const RenderPlan& plan, const RenderRequest& request,
                                       const BuildFunction& build, RunDisplay& display);

// The same with the engine, the terminal and the window's progress screen;
// writes the failure lines on stderr and returns the exit status.
int RenderFromCommandLine(const RenderPlan& plan, const RenderRequest& request);
