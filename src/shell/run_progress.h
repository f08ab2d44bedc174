// The whole run's progress while several builds run at once: one line on the
// terminal and the progress screen in the window.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/parallel_builds.h"
#include "screens/build_progress_screen.h"

// Percent of all blocks rendered (of files finished when no build has blocks).
int RunPercent(const RunCounts& counts);

// "3 of 32 files [####      ]  42% 0:12" on stderr when it is a terminal.
class RunProgressLine : public RunDisplay {
public:
    explicit RunProgressLine(std::FILE* out);
    ~RunProgressLine() override;  // ends the line
    RunProgressLine(const RunProgressLine&) = delete;
    RunProgressLine& operator=(const RunProgressLine&) = delete;
    void Show(const RunCounts& counts) override;

private:
    std::FILE* out_;
    bool enabled_;
    std::string last_;
    std::chrono::steady_clock::time_point start_;
};

// The build progress screen showing the run: files finished of all, and the
// bar for all blocks. Esc or closing the window cancels.
class RunProgressScreen : public RunDisplay {
public:
    // What runs ("32 builds, 4 at once"), its sampling rate and note text.
    RunProgressScreen(std::string what, int rate0, std::string noteText);
    void Show(const RunCounts& counts) override;
    bool CancelRequested() override;

private:
    BuildProgressScreen screen_;
    std::string what_;
    int rate0_;
    std::string noteText_;
    int filesShown_ = -1;
    int markShown_ = -1;
};

// Shows on every display; cancels when any of them asks or on Ctrl-C.
class RunDisplays : public RunDisplay {
public:
    explicit RunDisplays(std::vector<RunDisplay*> displays) : displays_(std::move(displays)) {}
    void Show(const RunCounts& counts) override;
    bool CancelRequested() override;

private:
    std::vector<RunDisplay*> displays_;
};
