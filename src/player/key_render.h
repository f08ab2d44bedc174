// Rendering one key of an instrument state for the player.
#pragma once

#include <atomic>
#include <memory>

#include "player/instrument_state.h"
#include "player/key_set.h"

// The table rate (1-based index) keys are rendered at for an output rate:
// the rate itself when it is in the table, else the nearest one.
int RenderRateIndex(double outputRate);

// The build settings of `key` (0..71) of the state at that rate index: the
// state's, with the key's note frequency.
BuildSettings KeyBuildSettings(const InstrumentState& state, int key, int rateIndex);
// The parameter set of the key: the state's, with the key's note.
InstrumentParams KeyParams(const InstrumentState& state, int key);

// The key's samples at outputRate (converted from the render rate when it
// differs); null when `cancel` was set during the render.
std::unique_ptr<KeyBuffer> RenderKey(const InstrumentState& state, int key, double outputRate,
                                     const std::atomic<bool>& cancel);
