// The kernel sets of the wider widths, each in a file compiled for its
// instruction set; nullptr where the build leaves it out.
#pragma once

#include "synth/render_kernels.h"

// The flanger units in plain code, for the sets without a wider version.
void FlangerWetScalar(const std::int64_t* ring, std::size_t size, std::uint64_t base, const FlangerUnitBlock* units,
                      int count, std::int64_t* wet);

// The held sums of a filtered voice in plain code, for the same.
void HeldSumsScalar(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t* sum0,
                    std::int32_t* sum1);

const RenderKernels* Sse2Kernels();
const RenderKernels* Avx2Kernels();
const RenderKernels* Avx512Kernels();
