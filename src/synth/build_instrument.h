// The build driver: renders one parameter set for one note into a sample file.
#pragma once

#include <string>

#include "params/instrument_params.h"
#include "synth/build_types.h"

// Renders params into the file `name`. Pure function of its arguments: the
// same inputs give the same bytes.
BuildResult BuildInstrument(const InstrumentParams& params, const BuildSettings& settings,
                            const std::string& name, int sample, BuildProgress& progress);
