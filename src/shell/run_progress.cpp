/*
 * Turns the run's counts into a percentage and shows it as a terminal line or on the build
 * progress screen. Each of the two remembers what it last drew, so a repeated Show with nothing
 * new draws nothing. The fan-out passes one Show to its displays in order and merges their cancel
 * answers with the interrupt signal.
 */
#include "shell/run_progress.h"

#include <unistd.h>

#include "shell/terminal_progress.h"

int RunPercent(const RunCounts& c) {
    // Multiplying before dividing keeps the fraction: 1 of 3 blocks gives 100 / 3 = 33. A run
    // without blocks or files counts as 100.
    if (c.blocksTotal > 0) return static_cast<int>(c.blocksDone * 100 / c.blocksTotal);
    return c.filesTotal > 0 ? c.filesDone * 100 / c.filesTotal : 100;
}

namespace {
std::string FilesText(const RunCounts& c) {
    return std::to_string(c.filesDone) + " of " + std::to_string(c.filesTotal) + " files";
}
}  // namespace

RunProgressLine::RunProgressLine(std::FILE* out)
    : out_(out), enabled_(::isatty(::fileno(out)) == 1), start_(std::chrono::steady_clock::now()) {}

RunProgressLine::~RunProgressLine() {
    if (enabled_ && !last_.empty()) std::fputs("\n", out_);
}

void RunProgressLine::Show(const RunCounts& counts) {
    if (!enabled_) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - start_).count();
    const std::string line = ProgressLine(FilesText(counts), RunPercent(counts), static_cast<long>(seconds));
    // The elapsed seconds are part of the text, so the line still moves on while the counts stand
    // still.
    if (line == last_) return;
    last_ = line;
    std::fprintf(out_, "\r%s", line.c_str());
    std::fflush(out_);
}

RunProgressScreen::RunProgressScreen(std::string what, int rate0, std::string noteText)
    : what_(std::move(what)), rate0_(rate0), noteText_(std::move(noteText)) {}

void RunProgressScreen::Show(const RunCounts& counts) {
    if (counts.filesDone != filesShown_) {
        filesShown_ = counts.filesDone;
        // Like a multi-key build's, the sample number counts the files still to come.
        screen_.Begin(FilesText(counts) + " finished", counts.filesTotal - counts.filesDone, what_);
        screen_.TablesDone();
        screen_.StartBlocks(rate0_, noteText_, counts.blocksTotal);
        markShown_ = -1;
    }
    // Marks run from 0 to 200 in steps of 2. At 42 percent the target is 84, so a bar at 80 gets
    // 82 and 84; after a new Begin it is replayed from 0.
    for (const int mark = 2 * RunPercent(counts); markShown_ < mark;) {
        markShown_ = markShown_ < 0 ? 0 : markShown_ + 2;
        screen_.ProgressMark(markShown_);
    }
}

bool RunProgressScreen::CancelRequested() { return screen_.CancelRequested(); }

void RunDisplays::Show(const RunCounts& counts) {
    for (RunDisplay* d : displays_) d->Show(counts);
}

bool RunDisplays::CancelRequested() {
    bool cancel = InterruptAsCancel::Requested();
    // The call stands before the || so that each display is asked even once cancel is true.
    for (RunDisplay* d : displays_) cancel = d->CancelRequested() || cancel;
    return cancel;
}
