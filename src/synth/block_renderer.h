// Renders 256 samples of the instrument: every sounding voice's oscillator
// and gains, the mix, and the global chain (smoothing, global envelope, timed
// tremolo, flanger, envelope delay).
#pragma once

#include "synth/build_state.h"

// SineTable[i] = sin(2 pi i / 256) x 32700, rounded.
void FillSineTable(SynthBuild& b);

// Fills b.output; `first` is true for the build's first block only.
void RenderBlock(SynthBuild& b, bool first);
