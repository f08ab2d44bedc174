/*
 * Draws one build's progress as a single terminal line and forwards build reports to several
 * displays. Begin sets the label and restarts the clock, Block turns block counts into a
 * percentage, and both draw through Draw, which rewrites the line in place. End closes the line.
 * When the stream is not a terminal, nothing is written.
 */
#include "shell/terminal_progress.h"

#include <unistd.h>

std::string ProgressLine(const std::string& label, int percent, long seconds) {
    constexpr int kWidth = 30;
    // Percent must lie in 0..100, as a negative count cast to size_t would ask for a huge string.
    // 42 gives 1260 / 100 = 12 marks and 18 spaces.
    const int filled = percent * kWidth / 100;
    char tail[32];
    std::snprintf(tail, sizeof tail, "] %3d%% %ld:%02ld", percent, seconds / 60, seconds % 60);
    return label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kWidth - filled), ' ') + tail;
}

TerminalProgress::TerminalProgress(std::FILE* out)
    : out_(out), enabled_(::isatty(::fileno(out)) == 1) {}

void TerminalProgress::Begin(const std::string& file, int, const std::string&) {
    file_ = file;
    // No percentage equals -1, so the Draw(0) below is not skipped as a repeat of the previous
    // build's line.
    lastPercent_ = -1;
    start_ = std::chrono::steady_clock::now();
    Draw(0);
}

void TerminalProgress::Block(long b, long n) {
    if (n > 0) Draw(static_cast<int>(b * 100 / n));
}

bool TerminalProgress::CancelRequested() { return InterruptAsCancel::Requested(); }

void TerminalProgress::Draw(int percent) {
    // The elapsed time is redrawn only when the percentage changes.
    if (!enabled_ || percent == lastPercent_) return;
    lastPercent_ = percent;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - start_).count();
    std::fprintf(out_, "\r%s", ProgressLine(file_, percent, static_cast<long>(elapsed)).c_str());
    std::fflush(out_);
}

void TerminalProgress::End() {
    // A percentage of 0 or more means a line is open; the reset below makes a second End write
    // nothing.
    if (enabled_ && lastPercent_ >= 0) std::fputs("\n", out_);
    lastPercent_ = -1;
}

void ProgressFanOut::Begin(const std::string& file, int sample, const std::string& instrument) {
    for (BuildProgress* t : targets_) t->Begin(file, sample, instrument);
}
void ProgressFanOut::TableVoice(int voice) {
    for (BuildProgress* t : targets_) t->TableVoice(voice);
}
void ProgressFanOut::TableVoiceDone(int voice) {
    for (BuildProgress* t : targets_) t->TableVoiceDone(voice);
}
void ProgressFanOut::ProgressMark(int x) {
    for (BuildProgress* t : targets_) t->ProgressMark(x);
}
void ProgressFanOut::TablesDone() {
    for (BuildProgress* t : targets_) t->TablesDone();
}
void ProgressFanOut::StartBlocks(std::int32_t rate0, const std::string& noteText, long blocks) {
    for (BuildProgress* t : targets_) t->StartBlocks(rate0, noteText, blocks);
}
void ProgressFanOut::Block(long b, long n) {
    for (BuildProgress* t : targets_) t->Block(b, n);
}
bool ProgressFanOut::CancelRequested() {
    bool cancel = false;
    // Asking first and combining after keeps || from skipping the remaining targets.
    for (BuildProgress* t : targets_) cancel = t->CancelRequested() || cancel;
    return cancel;
}
