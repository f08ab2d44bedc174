// Progress of command-line renders on the terminal, and Ctrl-C as cancel.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "synth/build_types.h"

// The text of a progress line: label, a bar, percent and elapsed minutes:seconds.
std::string ProgressLine(const std::string& label, int percent, long seconds);

// A one-line bar on stderr (file, percent, elapsed time) when stderr is a terminal.
class TerminalProgress : public BuildProgress {
public:
    explicit TerminalProgress(std::FILE* out);
    void Begin(const std::string& file, int sample, const std::string& instrument) override;
    void Block(long b, long n) override;
    bool CancelRequested() override;
    void End();  // finishes the line

private:
    void Draw(int percent);

    std::FILE* out_;
    bool enabled_;
    std::string file_;
    int lastPercent_ = -1;
    std::chrono::steady_clock::time_point start_;
};

// Forwards every report to several progress displays; cancels when any asks.
class ProgressFanOut : public BuildProgress {
public:
    explicit ProgressFanOut(std::vector<BuildProgress*> targets) : targets_(std::move(targets)) {}
    void Begin(const std::string& file, int sample, const std::string& instrument) override;
    void TableVoice(int voice) override;
    void TableVoiceDone(int voice) override;
    void TablesDone() override;
    void StartBlocks(std::int32_t rate0, const std::string& noteText, long blocks) override;
    void Block(long b, long n) override;
    void ProgressMark(int x) override;
    bool CancelRequested() override;

private:
    std::vector<BuildProgress*> targets_;
};

// Ctrl-C and the other ending signals cancel the running build.
using InterruptAsCancel = CancelOnSignals;
