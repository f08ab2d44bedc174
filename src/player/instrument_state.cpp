/*
 * Fills a state while it is still mutable, then returns it as a pointer to const so that threads
 * can share it.
 */
#include "player/instrument_state.h"

InstrumentStatePtr MakeInstrumentState(const InstrumentParams& params, const BuildSettings& settings) {
    auto state = std::make_shared<InstrumentState>();
    state->params = params;
    state->settings = settings;
    return state;
}

InstrumentStatePtr MakeInstrumentState(const InstrumentParams& params, const Settings& settings) {
    return MakeInstrumentState(params, BuildSettingsFrom(settings, 0.0));
}
