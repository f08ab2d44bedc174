// Undo and redo of the parameter set: snapshots of its whole image, one per
// finished gesture (a press to its release, a key's action, a choice), taken
// by the screen runner when a gesture ends and the set differs from the
// snapshot it last took. Kept in memory for the whole run.
#pragma once

#include <cstddef>
#include <deque>

#include "params/instrument_params.h"

class UndoHistory {
public:
    // Steps kept; older ones are dropped (each is one 17002-byte image).
    static constexpr std::size_t kMaxSteps = 200;

    // Records the set when it differs from the current snapshot (the first
    // call records the starting point); a new step drops the redo branch. A
    // set that differs only in the instrument's name (a save writes it) is
    // no step: the current snapshot and those a redo would bring back take
    // the name, and the redo branch stays.
    void Note(const InstrumentParams& params);
    // Moves one step back or forward and writes that snapshot into params;
    // false (params untouched) when there is nothing to undo or redo.
    bool Undo(InstrumentParams& params);
    bool Redo(InstrumentParams& params);

    std::size_t Steps() const { return snapshots_.size(); }

private:
    std::deque<InstrumentParams> snapshots_;
    std::size_t current_ = 0;  // index of the snapshot the set was last equal to
};

// The program's history, shared by every screen.
UndoHistory& ProgramHistory();
