// The running program's settings, gathered as the arguments of a build.
#pragma once

#include "synth/build_instrument.h"

// From gSettings, gNoteFrequency and the private temporary directory.
BuildSettings CurrentBuildSettings();
