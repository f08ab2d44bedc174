// The build driver: renders one parameter set for one note into a sample file.
#pragma once

#include <string>

#include "params/instrument_params.h"
#include "synth/build_types.h"
#include "synth/post_processing.h"

// Renders params into the file `name`. Pure function of its arguments: the
// same inputs give the same bytes.
BuildResult BuildInstrument(const InstrumentParams& params, const BuildSettings& settings,
                            const std::string& name, int sample, BuildProgress& progress);

// A build kept in memory: the samples a build into a file leaves there after
// its passes (normalisation and DC filter), without the header.
struct MemoryBuild {
    BuildResult result;
    SampleData samples;
};

// The same build as BuildInstrument without a file: the samples are those the
// sample file would hold, byte for byte.
MemoryBuild BuildInstrumentInMemory(const InstrumentParams& params, const BuildSettings& settings,
                                    BuildProgress& progress);
