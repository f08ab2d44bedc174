// The ".kvx" parameter file: the current 17002-byte layout (read and written)
// and the older 16487-byte layout (read only).
#pragma once

#include <string>

#include "params/instrument_params.h"

// "KVX.00 by Dormo T. Vesh - Lo Bresk", stored with its length byte.
extern const char kParamSignature[];

// Writes gParams to path (through a temporary file renamed over the target).
bool SaveParams(const std::string& path);
// Reads either layout into gParams; on failure nothing changes.
bool LoadParams(const std::string& path);

// Takes gParams as the set last loaded or saved (done by LoadParams and
// SaveParams; the program does it too for the set it starts with).
void RememberParamsAsSaved();
// True when gParams differs from the set last loaded or saved.
bool ParamsChangedSinceSaved();

// The same on an explicit parameter set, without the side effects on the
// voice grid and note frequency (used by tests and tools).
bool WriteParamImage(const InstrumentParams& p, const std::string& path);
bool ReadParamImage(const std::string& path, InstrumentParams& out);
