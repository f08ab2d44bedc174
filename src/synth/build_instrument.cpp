#include "synth/build_instrument.h"

// Placeholder until the engine lands: renders nothing and reports it.
BuildResult BuildInstrument(const InstrumentParams&, const BuildSettings&, const std::string& name,
                            int, BuildProgress&) {
    BuildResult r;
    r.error = true;
    r.message = "rendering is not available yet: " + name;
    return r;
}
