// Each kernel width's flanger units against the scalar ones, on rings and
// delays the flanger's own tests do not reach: reads at both ends of the
// stored copies, delays that sweep the whole ring within one block, and
// entries far beyond 16 bits.
#include "synth/render_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "kernel_widths.h"

namespace {

class FlangerKernel : public KernelWidthTest {};

TEST_P(FlangerKernel, WetSumsMatchTheScalarKernel) {
    const RenderKernels& scalar = *KernelsOfWidth(KernelWidth::Scalar);
    const RenderKernels& tested = *KernelsOfWidth(GetParam());
    constexpr std::uint64_t kLength = 9943;
    std::mt19937_64 rng(11);
    std::vector<std::int64_t> ring(2 * kLength + 256);
    for (auto& x : ring) x = static_cast<std::int64_t>(rng() % (std::uint64_t{1} << 40)) - (std::int64_t{1} << 39);
    const std::uint64_t longest = (kLength - 1) * 256 + 255;
    // Delays at block start and end: still, slow, and across the whole ring either way.
    const std::array<std::array<std::uint64_t, 2>, 6> delays = {{{0, 0},
                                                                 {longest, longest},
                                                                 {5000 * 256 + 17, 5003 * 256 + 200},
                                                                 {0, longest},
                                                                 {longest, 0},
                                                                 {300 * 256, 40 * 256 + 9}}};
    for (std::uint64_t base : {kLength, 2 * kLength - 1, kLength + 4321}) {
        for (const auto& d : delays) {
            std::array<FlangerUnitBlock, 3> units = {
                {{127, d[0], d[1]}, {-128, d[1], d[0]}, {-5, (d[0] + d[1]) / 2, d[0]}}};
            std::array<std::int64_t, 256> expected{};
            std::array<std::int64_t, 256> wet{};
            scalar.flangerWet(ring.data(), ring.size(), base, units.data(), 3, expected.data());
            tested.flangerWet(ring.data(), ring.size(), base, units.data(), 3, wet.data());
            ASSERT_EQ(wet, expected) << "base " << base << " delays " << d[0] << " " << d[1];
        }
    }
}

INSTANTIATE_FOR_KERNEL_WIDTHS(FlangerKernel);

}  // namespace
