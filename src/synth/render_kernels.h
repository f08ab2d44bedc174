// The renderer's innermost loops (table voices, filtered voices, flanger
// units), in one version per vector width of the processor. Every version gives exactly the numbers of the scalar one (the
// lanes are independent integers); the width changes only the speed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class KernelWidth { Scalar, Sse2, Avx2, Avx512 };

// One harmonic of a filtered voice for the block: its sine pair table
// (SineTable[h] in the low, SineTable[(h + k) mod 256] in the high 16 bits),
// k, the phase offset p and the amplitude A0 with its change A1 - A0.
// Amplitudes are 0..32767.
struct HarmonicTerm {
    const std::uint32_t* pairs;
    std::int32_t k;
    std::int32_t phase;
    std::int32_t a0;
    std::int32_t step;
};

// One flanger unit over a block: its gain and its delays at the block's
// start and end in 1/256 sample (never negative).
struct FlangerUnitBlock {
    std::int64_t gain;
    std::uint64_t delay0;
    std::uint64_t delay1;
};

// A voice table with its first 64 entries repeated after the 256
// (entry i is T[i mod 256]): the kernels read windows of it without copying
// the table for every block.
using WrappedTable = std::array<std::int16_t, 320>;
WrappedTable WrapTable(const std::int16_t* table);

// An envelope's gains at a block's samples, for plainVoiceWrapped.
using BlockGains = std::array<std::int32_t, 256>;
void RampGains(std::int32_t e0, std::int32_t e1, BlockGains& gains);

struct RenderKernels {
    KernelWidth width;
    // A plain table voice (its 256-entry table) added into the block's 32-bit
    // mix; phase and increment in the 24-bit form. With an envelope, the
    // gains e0 and e1 are 0..65535.
    void (*plainVoice)(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment,
                       bool envelope, std::int32_t e0, std::int32_t e1, std::int32_t* mix);
    // The same from the table's wrapped copy, with the envelope's gains at
    // the block's samples, gains[j] = e0 + ((e1 - e0) x j) div 256, given
    // (null without the envelope): voices with the same gains share them,
    // and a kernel may read them in place of computing them.
    void (*plainVoiceWrapped)(const std::int16_t* wrapped, std::uint32_t phase, std::uint32_t increment,
                              bool envelope, std::int32_t e0, std::int32_t e1, const std::int32_t* gains,
                              std::int32_t* mix);
    // A filtered voice whose harmonic sums are kept for every table index
    // (the 256-entry `wave`, 16-bit) added into the 32-bit mix: the read
    // interpolated as a table voice's, then times the voice's volume div 128.
    void (*waveVoice)(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t volume,
                      std::int32_t* mix);
    // A filtered voice from its interpolation sums of the block (each of
    // magnitude below 2^23) added into the 32-bit mix:
    // mix[j] += ((sum1[j] x w + sum0[j] x (256 - w)) div 256 x volume) div 128,
    // w the top 8 bits of the phase's fraction at sample j.
    void (*filteredMix)(const std::int32_t* sum0, const std::int32_t* sum1, std::uint32_t phase,
                        std::uint32_t increment, std::int32_t volume, std::int32_t* mix);
    // The interpolation sums of a filtered voice's harmonics whose amplitudes
    // stay the same over the block, from their sums at every table index
    // (the 256-entry 16-bit `wave`): sum0[j] = wave[I], sum1[j] = wave[I + 1]
    // at the phase of sample j.
    void (*heldSums)(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t* sum0,
                     std::int32_t* sum1);
    // A voice's block through its envelope, added into the 32-bit mix:
    // mix[j] += (x[j] x gains[j]) div 65536, truncating toward zero, for
    // gains of 0..65535 and any x[j] but -2^31 (the product taken in full).
    void (*envelopedBlock)(const std::int32_t* x, const std::int32_t* gains, std::int32_t* mix);
    // The harmonics of a filtered voice added into the two interpolation
    // sums (the harmonics' sines at index I and at I + 1 of each sample);
    // index holds I for the block's 256 samples. With sum1 null, only sum0.
    void (*additiveVoice)(const HarmonicTerm* terms, int count, const std::int32_t* index,
                          std::int32_t* sum0, std::int32_t* sum1);
    // The flanger's wet sums of a block whose reads all lie in the ring as it
    // stands: for each unit and sample j, with d the unit's delay at j,
    // wet[j] += gain x (B[p - 1] x f div 256 + B[p] x (256 - f) div 256),
    // p = base + j - d div 256, f = d mod 256. `ring` holds `size` entries,
    // every p and p - 1 read among them.
    void (*flangerWet)(const std::int64_t* ring, std::size_t size, std::uint64_t base,
                       const FlangerUnitBlock* units, int count, std::int64_t* wet);
};

// The kernels builds use: the widest this processor runs, or the narrower
// one that the environment variable KAVRILON_SIMD names (scalar, sse2, avx2,
// avx512), read once.
const RenderKernels& ActiveKernels();
// The kernels of one width, or nullptr when this processor cannot run them.
const RenderKernels* KernelsOfWidth(KernelWidth width);
// Makes `width` the active one (for tests); false when it cannot run here.
bool UseKernels(KernelWidth width);

std::string_view KernelWidthName(KernelWidth width);
std::optional<KernelWidth> KernelWidthFromName(std::string_view name);
