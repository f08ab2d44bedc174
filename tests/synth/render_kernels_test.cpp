// Each kernel width against the scalar kernels where the renders' own tests
// do not reach. The flanger units: reads at both ends of the stored copies,
// delays that sweep the whole ring within one block, and entries far beyond
// 16 bits.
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

// Each width's plain voice (from the table and from its wrapped copy) against
// the scalar kernel at the edges of its paths: table entries at both 16-bit
// ends, gains 0 and 65535, rising and falling, and increments on both sides
// of 2 and 4 table steps per sample (where one window read serves 32 and then
// 16 samples, and then gives way to the lookup over the whole table) and at
// the wrap of the 24-bit phase.
class PlainVoiceKernel : public KernelWidthTest {};

TEST_P(PlainVoiceKernel, BlocksMatchTheScalarKernel) {
    const RenderKernels& scalar = *KernelsOfWidth(KernelWidth::Scalar);
    const RenderKernels& tested = *KernelsOfWidth(GetParam());
    std::mt19937 rng(5);
    std::array<std::array<std::int16_t, 256>, 3> tables{};
    for (std::size_t i = 0; i < 256; ++i) {
        tables[0][i] = static_cast<std::int16_t>(i % 2 == 0 ? -32768 : 32767);
        tables[1][i] = static_cast<std::int16_t>(i < 128 ? -32768 : (i % 3 == 0 ? 32767 : -32767));
        tables[2][i] = static_cast<std::int16_t>(static_cast<int>(rng() % 65536) - 32768);
    }
    const std::array<std::uint32_t, 13> increments = {0,
                                                      1,
                                                      65535,
                                                      2 * 65536 - 1,
                                                      2 * 65536,
                                                      2 * 65536 + 65535,
                                                      3 * 65536 + 65535,
                                                      4 * 65536,
                                                      4 * 65536 + 1,
                                                      4 * 65536 + 65535,
                                                      1 << 23,
                                                      0xFFFFFF,
                                                      255 * 65536 + 12345};
    const std::array<std::array<std::int32_t, 2>, 6> ends = {
        {{0, 0}, {65535, 65535}, {0, 65535}, {65535, 0}, {12345, 12346}, {40000, 39999}}};
    for (const auto& table : tables) {
        const WrappedTable wrapped = WrapTable(table.data());
        for (std::uint32_t increment : increments) {
            for (std::uint32_t phase : {0u, 0xFFFFFFu, 0xFF8000u, 0x123456u}) {
                for (const auto& [e0, e1] : ends) {
                    for (bool envelope : {false, true}) {
                        std::array<std::int32_t, 256> expected{};
                        for (std::size_t j = 0; j < 256; ++j) expected[j] = static_cast<std::int32_t>(j) - 128;
                        std::array<std::int32_t, 256> fromTable = expected;
                        std::array<std::int32_t, 256> fromWrapped = expected;
                        scalar.plainVoice(table.data(), phase, increment, envelope, e0, e1, expected.data());
                        tested.plainVoice(table.data(), phase, increment, envelope, e0, e1, fromTable.data());
                        BlockGains gains;
                        RampGains(e0, e1, gains);
                        tested.plainVoiceWrapped(wrapped.data(), phase, increment, envelope, e0, e1,
                                                 envelope ? gains.data() : nullptr, fromWrapped.data());
                        ASSERT_EQ(fromTable, expected) << "increment " << increment << " phase " << phase << " gains "
                                                       << e0 << " " << e1 << " envelope " << envelope;
                        ASSERT_EQ(fromWrapped, expected) << "increment " << increment << " phase " << phase
                                                         << " gains " << e0 << " " << e1 << " envelope " << envelope;
                    }
                }
            }
        }
    }
}

INSTANTIATE_FOR_KERNEL_WIDTHS(PlainVoiceKernel);

// Each width's enveloped block against the scalar kernel: blocks at the
// filtered voices' largest magnitudes and beyond (to 2^31 - 1), negative
// samples whose product is not a multiple of 65536 (truncation toward zero),
// and gains 0 and 65535, still, rising and falling, and at random.
class EnvelopedBlockKernel : public KernelWidthTest {};

TEST_P(EnvelopedBlockKernel, BlocksMatchTheScalarKernel) {
    const RenderKernels& scalar = *KernelsOfWidth(KernelWidth::Scalar);
    const RenderKernels& tested = *KernelsOfWidth(GetParam());
    std::mt19937 rng(17);
    constexpr std::int32_t kLargest = (1 << 23) - 1;
    std::array<std::array<std::int32_t, 256>, 4> blocks{};
    for (std::size_t j = 0; j < 256; ++j) {
        const std::int32_t sign = j % 2 == 0 ? 1 : -1;
        blocks[0][j] = sign * (j % 4 < 2 ? kLargest : INT32_MAX);
        blocks[1][j] = -static_cast<std::int32_t>(j % 7 + 1) - (j % 3 == 0 ? 65536 * static_cast<std::int32_t>(j) : 0);
        blocks[2][j] = static_cast<std::int32_t>(rng() % (2u * kLargest + 1)) - kLargest;
        blocks[3][j] = static_cast<std::int32_t>(rng());  // any 32-bit value but -2^31
        if (blocks[3][j] == INT32_MIN) blocks[3][j] = 0;
    }
    const std::array<std::array<std::int32_t, 2>, 7> ends = {
        {{0, 0}, {65535, 65535}, {0, 65535}, {65535, 0}, {1, 1}, {12345, 12346}, {40000, 39999}}};
    std::vector<BlockGains> gains;
    for (const auto& [e0, e1] : ends) RampGains(e0, e1, gains.emplace_back());
    BlockGains random;
    for (auto& e : random) e = static_cast<std::int32_t>(rng() % 65536);
    gains.push_back(random);
    for (const auto& block : blocks) {
        for (std::size_t g = 0; g < gains.size(); ++g) {
            std::array<std::int32_t, 256> expected{};
            for (std::size_t j = 0; j < 256; ++j) expected[j] = static_cast<std::int32_t>(j) - 128;
            std::array<std::int32_t, 256> mix = expected;
            scalar.envelopedBlock(block.data(), gains[g].data(), expected.data());
            tested.envelopedBlock(block.data(), gains[g].data(), mix.data());
            ASSERT_EQ(mix, expected) << "block " << &block - blocks.data() << " gains " << g;
        }
    }
}

// The scalar kernel, which the widths follow, is the 64-bit envelope formula.
TEST(EnvelopedBlockScalar, TruncatesTowardZero) {
    std::array<std::int32_t, 256> x{};
    BlockGains gains{};
    x[0] = -1, gains[0] = 65535;          // -65535 div 65536: 0
    x[1] = -65537, gains[1] = 65535;      // -4295032831 div 65536: -65535
    x[2] = INT32_MAX, gains[2] = 65535;   // 140735340806145 div 65536: 2147450879
    x[3] = -INT32_MAX, gains[3] = 32768;  // -1073741823.5: -1073741823
    x[4] = 7, gains[4] = 0;
    std::array<std::int32_t, 256> mix{};
    mix[4] = 5;
    KernelsOfWidth(KernelWidth::Scalar)->envelopedBlock(x.data(), gains.data(), mix.data());
    EXPECT_EQ(mix[0], 0);
    EXPECT_EQ(mix[1], -65535);
    EXPECT_EQ(mix[2], 2147450879);
    EXPECT_EQ(mix[3], -1073741823);
    EXPECT_EQ(mix[4], 5);
}

INSTANTIATE_FOR_KERNEL_WIDTHS(EnvelopedBlockKernel);

}  // namespace
