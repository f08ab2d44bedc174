// Rendering from the command line: one parameter file, or every file a
// wildcard matches.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/command_line.h"

// Renders the current parameter set into `output`; sets `abort` when the user
// cancelled. Returns an error text, empty on success.
using RenderFunction = std::function<std::string(const std::string& output, bool& abort)>;

struct RenderReport {
    std::vector<std::string> failures;  // one line per file that failed
    int rendered = 0;
    bool aborted = false;
};

// file1 (or file1 + ".kvx") rendered into the name built from file2.
RenderReport RenderSingle(const CommandLine& cl, int note, const RenderFunction& render);

// Every match of the wildcard in file1, into the directory named by file2.
RenderReport RenderBatch(const CommandLine& cl, int note, const RenderFunction& render);
