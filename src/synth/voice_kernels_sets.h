// The kernel sets of the wider widths, each in a file compiled for its
// instruction set; nullptr where the build leaves it out.
#pragma once

#include "synth/voice_kernels.h"

const VoiceKernels* Sse2Kernels();
const VoiceKernels* Avx2Kernels();
const VoiceKernels* Avx512Kernels();
