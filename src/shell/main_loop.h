// Interactive mode: the loop around the start screen.
#pragma once

#include <string>

void RunInteractiveMode();

// Where a changed parameter set is kept when the program had to end without
// asking (SIGTERM, SIGHUP, the display went away): in the state directory.
std::string RecoveredInstrumentPath();
// Writes that copy when the program is ending so and the set differs from
// the one last loaded or saved.
void KeepChangedParams();
