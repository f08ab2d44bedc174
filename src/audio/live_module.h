// Finds and opens the live backend module, kavrilon-live.so: beside the
// executable in a build tree, in lib/kavrilon/ above the executable's bin/
// when installed. KAVRILON_LIVE_MODULE names another file (the tests use it).
#pragma once

#include <string>
#include <vector>

#include "audio/live_backend.h"

// The places looked at, in order.
std::vector<std::string> LiveModuleCandidates(const std::string& executable);

// The backend, opened once for the whole run; null with the reason in error
// when no module loads.
LiveBackend* OpenLiveBackend(std::string& error);
