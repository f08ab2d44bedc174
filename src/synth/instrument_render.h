// Rendering an instrument into samples in memory, before post-processing.
#pragma once

#include <cstdint>

#include "params/instrument_params.h"
#include "synth/build_instrument.h"
#include "synth/post_processing.h"

struct RawRender {
    SampleData samples;       // as written by the block loop (fade-in included)
    std::int64_t peak = 0;    // P, the largest magnitude rendered
    long blocks = 0;          // N
    long blocksRendered = 0;
    bool cancelled = false;
};

// Tables, blocks and output of one build; reports the table and block
// progress and polls for cancellation.
RawRender RenderInstrument(const InstrumentParams& params, const BuildSettings& settings,
                           BuildProgress& progress);
