/*
 * Keeps the snapshots in order, with current_ at the one the set last matched; those after it are
 * the redo branch. Undo and Redo both call Note first, so a change not yet recorded becomes a step
 * of its own: Undo can then take it back, and Redo finds nothing ahead.
 */
#include "ui/undo_history.h"

#include <cstring>

namespace {
bool Same(const InstrumentParams& a, const InstrumentParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameButTheName(const InstrumentParams& a, const InstrumentParams& b) {
    InstrumentParams renamed = a;
    std::memcpy(renamed.InstrumentName, b.InstrumentName, sizeof renamed.InstrumentName);
    return Same(renamed, b);
}
}  // namespace

void UndoHistory::Note(const InstrumentParams& params) {
    if (!snapshots_.empty() && Same(snapshots_[current_], params)) return;
    if (!snapshots_.empty() && SameButTheName(snapshots_[current_], params)) {
        // Only the name changed (a save writes it into the set): no step, and
        // the states after this one, which a redo brings back, take the name too.
        for (std::size_t i = current_; i < snapshots_.size(); ++i) {
            std::memcpy(snapshots_[i].InstrumentName, params.InstrumentName, sizeof params.InstrumentName);
        }
        return;
    }
    // The current snapshot stays: with five snapshots and current_ at 2, those at 3 and 4 go and
    // the new one becomes 3.
    if (!snapshots_.empty()) snapshots_.erase(snapshots_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, snapshots_.end());
    snapshots_.push_back(params);
    if (snapshots_.size() > kMaxSteps) snapshots_.pop_front();
    current_ = snapshots_.size() - 1;
}

bool UndoHistory::Undo(InstrumentParams& params) {
    Note(params);
    // Note has left at least one snapshot, so index 0 is the oldest state kept.
    if (current_ == 0) return false;
    params = snapshots_[--current_];
    return true;
}

bool UndoHistory::Redo(InstrumentParams& params) {
    Note(params);
    if (current_ + 1 >= snapshots_.size()) return false;
    params = snapshots_[++current_];
    return true;
}

UndoHistory& ProgramHistory() {
    static UndoHistory history;
    return history;
}
