// One instrument state as the player renders it: the parameter image and the
// build settings. Immutable once made; shared by pointer between the thread
// that edits and the player's render threads.
#pragma once

#include <memory>

#include "params/instrument_params.h"
#include "params/settings.h"
#include "synth/build_types.h"

struct InstrumentState {
    InstrumentParams params{};  // the 17002-byte image, as loaded and saved
    // Rate index, quality, constant duration and flats are used; the note
    // frequency is set per key and WavOutput plays no part. The rate index is
    // overridden by the player's output rate when that is a table rate.
    BuildSettings settings{};
};

using InstrumentStatePtr = std::shared_ptr<const InstrumentState>;

// A state of the given parameter set and build settings.
InstrumentStatePtr MakeInstrumentState(const InstrumentParams& params, const BuildSettings& settings);

// A state of the given parameter set and the program's settings (rate index,
// quality, constant duration, flats), as the command line renders it.
InstrumentStatePtr MakeInstrumentState(const InstrumentParams& params, const Settings& settings);
