/*
 * Renders voices and flanger units one sample at a time over blocks of 256 samples, and decides
 * which width's kernels the rest of the program calls. The scalar functions are gathered in one
 * table; KernelsOfWidth pairs a processor check with the table built for a width, and the first
 * use walks down from the widest allowed one. That choice sits in a single static pointer, which
 * ActiveKernels reads and UseKernels replaces.
 */
#include "synth/render_kernels.h"

#include <cstdlib>

#include "synth/cpu_features.h"
#include "synth/render_kernels_sets.h"
#include "synth/vector_clones.h"

namespace {

// Bits 16..23 of the phase are the table index, bits 8..15 the weight of the next entry. Phase
// 0x00FF8000 gives i = 255 and w = 128: half of entry 255 plus half of entry 0, through the & 255.
void PlainVoiceScalar(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment, bool envelope,
                      std::int32_t e0, std::int32_t e1, std::int32_t* mix) {
    for (std::int32_t j = 0; j < 256; ++j) {
        const std::uint32_t i = (phase >> 16) & 255;
        const auto w = static_cast<std::int32_t>((phase >> 8) & 255);
        // Division truncates toward zero where a shift would round down (-1 / 256 is 0, -1 >> 8 is
        // -1); the vector kernels must match this.
        std::int32_t x = (table[(i + 1) & 255] * w + table[i] * (256 - w)) / 256;
        // The largest product, 32768 x 65535, is just below 2^31, so 32 bits hold it for gains up
        // to 65535. The ramp starts at e0 and stops one step short of e1.
        if (envelope) x = (x * (e0 + ((e1 - e0) * j) / 256)) / 65536;
        mix[j] += x;
        phase += increment;
    }
}

void WaveVoiceScalar(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t volume,
                     std::int32_t* mix) {
    for (std::int32_t j = 0; j < 256; ++j) {
        const std::uint32_t i = (phase >> 16) & 255;
        const auto w = static_cast<std::int32_t>((phase >> 8) & 255);
        const std::int32_t x = (wave[(i + 1) & 255] * w + wave[i] * (256 - w)) / 256;
        mix[j] += (x * volume) / 128;
        phase += increment;
    }
}

void FilteredMixScalar(const std::int32_t* sum0, const std::int32_t* sum1, std::uint32_t phase,
                       std::uint32_t increment, std::int32_t volume, std::int32_t* mix) {
    for (std::int32_t j = 0; j < 256; ++j) {
        const auto w = static_cast<std::int32_t>((phase >> 8) & 255);
        // Sums of magnitude below 2^23 keep this weighted total below 2^31, as the weights add up
        // to 256.
        const std::int32_t x = (sum1[j] * w + sum0[j] * (256 - w)) / 256;
        mix[j] += (x * volume) / 128;
        phase += increment;
    }
}

// The gains are ignored and recomputed from e0 and e1. Masked indices never reach the repeated
// entries, so the wrapped copy reads like the plain table.
void PlainVoiceWrappedScalar(const std::int16_t* wrapped, std::uint32_t phase, std::uint32_t increment, bool envelope,
                             std::int32_t e0, std::int32_t e1, const std::int32_t*, std::int32_t* mix) {
    PlainVoiceScalar(wrapped, phase, increment, envelope, e0, e1, mix);
}

void AdditiveVoiceScalar(const HarmonicTerm* terms, int count, const std::int32_t* index, std::int32_t* sum0,
                         std::int32_t* sum1) {
    for (int t = 0; t < count; ++t) {
        const HarmonicTerm& h = terms[t];
        for (std::int32_t j = 0; j < 256; ++j) {
            const std::uint32_t pair = h.pairs[(index[j] * h.k + h.phase) & 255];
            // With a0 = 100 and step = -100, sample 128 gets (25600 - 12800) >> 8 = 50.
            const std::int32_t a = (256 * h.a0 + j * h.step) >> 8;  // never negative
            // Each harmonic is truncated on its own before it is added, so dividing the finished
            // sum instead would change the output.
            sum0[j] += static_cast<std::int16_t>(pair & 0xFFFF) * a / 2048;
            if (sum1 != nullptr) sum1[j] += static_cast<std::int16_t>(pair >> 16) * a / 2048;
        }
    }
}

void EnvelopedBlockScalar(const std::int32_t* x, const std::int32_t* gains, std::int32_t* mix) {
    for (std::size_t j = 0; j < 256; ++j) {
        // |x x gain| div 65536 is below |x|: back in 32 bits.
        mix[j] += static_cast<std::int32_t>((std::int64_t{x[j]} * gains[j]) / 65536);
    }
}

constexpr RenderKernels kScalar{KernelWidth::Scalar,  &PlainVoiceScalar,     &PlainVoiceWrappedScalar,
                                &WaveVoiceScalar,     &FilteredMixScalar,    &HeldSumsScalar,
                                &EnvelopedBlockScalar, &AdditiveVoiceScalar, &FlangerWetScalar};

// Tells only what the processor can execute; whether that set was built is for Compiled to answer.
bool Runs(KernelWidth width) {
#if defined(__x86_64__) || defined(__i386__)
    switch (width) {
        case KernelWidth::Scalar: return true;
        case KernelWidth::Sse2: return CpuVectors().sse2;
        case KernelWidth::Avx2: return CpuVectors().avx2;
        case KernelWidth::Avx512: return CpuVectors().avx512;
    }
    return false;
#else
    return width == KernelWidth::Scalar;
#endif
}

const RenderKernels* Compiled(KernelWidth width) {
    switch (width) {
        case KernelWidth::Scalar: return &kScalar;
        case KernelWidth::Sse2: return Sse2Kernels();
        case KernelWidth::Avx2: return Avx2Kernels();
        case KernelWidth::Avx512: return Avx512Kernels();
    }
    return nullptr;
}

// The widest kernels that run here, no wider than KAVRILON_SIMD asks.
const RenderKernels* Chosen() {
    KernelWidth limit = KernelWidth::Avx512;
    if (const char* asked = std::getenv("KAVRILON_SIMD")) {
        // An unknown name leaves the limit at the widest set.
        if (const auto width = KernelWidthFromName(asked)) limit = *width;
    }
    // Relies on the enumerators running from narrow to wide with Scalar at 0. If avx2 is asked for
    // but cannot run, sse2 is tried next, then scalar.
    for (int w = static_cast<int>(limit); w > 0; --w) {
        if (const RenderKernels* k = KernelsOfWidth(static_cast<KernelWidth>(w))) return k;
    }
    return &kScalar;
}

// Returns the static pointer by reference so that UseKernels can overwrite it. The first call runs
// Chosen, even when that call comes from UseKernels. Later writes are unsynchronised, so switch
// only while no other thread renders.
const RenderKernels*& Active() {
    static const RenderKernels* active = Chosen();
    return active;
}

}  // namespace

void FlangerWetScalar(const std::int64_t* ring, std::size_t, std::uint64_t base, const FlangerUnitBlock* units,
                      int count, std::int64_t* wet) {
    for (int u = 0; u < count; ++u) {
        const FlangerUnitBlock& unit = units[u];
        // Unsigned wraparound lets a falling delay work: from 512 to 256, weighted at j = 128 is
        // 131072 - 32768 = 98304, so d = 384, one whole sample and f = 128.
        std::uint64_t weighted = 256 * unit.delay0;  // j x D1 + (256 - j) x D0
        const std::uint64_t step = unit.delay1 - unit.delay0;  // modulo 2^64
        for (std::size_t j = 0; j < 256; ++j) {
            const std::uint64_t d = weighted >> 8;
            const std::size_t pos = base + j - (d >> 8);
            const auto f = static_cast<std::int64_t>(d & 255);
            // The two parts are divided separately: entries 1 and 1 with f = 128 give 0 + 0, not
            // 1.
            wet[j] += unit.gain * ((ring[pos - 1] * f) / 256 + (ring[pos] * (256 - f)) / 256);
            weighted += step;
        }
    }
}

// Stores the two neighbours without weighting them; filteredMix does that later and needs the same
// phase and increment.
void HeldSumsScalar(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t* sum0,
                    std::int32_t* sum1) {
    for (std::size_t j = 0; j < 256; ++j) {
        const std::uint32_t i = (phase >> 16) & 255;
        sum0[j] = wave[i];
        sum1[j] = wave[(i + 1) & 255];
        phase += increment;
    }
}

WrappedTable WrapTable(const std::int16_t* table) {
    WrappedTable wrapped;
    for (std::size_t i = 0; i < 256; ++i) wrapped[i] = table[i];
    // A 64-entry window starting at index 255 ends at entry 318, inside the 320.
    for (std::size_t i = 256; i < wrapped.size(); ++i) wrapped[i] = table[i - 256];
    return wrapped;
}

KAVRILON_VECTOR_CLONES void RampGains(std::int32_t e0, std::int32_t e1, BlockGains& gains) {
    // Must stay the same formula as in PlainVoiceScalar, since a kernel may use either.
    for (std::int32_t j = 0; j < 256; ++j) gains[static_cast<std::size_t>(j)] = e0 + ((e1 - e0) * j) / 256;
}

const RenderKernels* KernelsOfWidth(KernelWidth width) { return Runs(width) ? Compiled(width) : nullptr; }

// A reference kept across UseKernels still names the earlier set.
const RenderKernels& ActiveKernels() { return *Active(); }

bool UseKernels(KernelWidth width) {
    const RenderKernels* k = KernelsOfWidth(width);
    // On failure the active set stays as it was.
    if (k == nullptr) return false;
    Active() = k;
    return true;
}

std::string_view KernelWidthName(KernelWidth width) {
    switch (width) {
        case KernelWidth::Scalar: return "scalar";
        case KernelWidth::Sse2: return "sse2";
        case KernelWidth::Avx2: return "avx2";
        case KernelWidth::Avx512: return "avx512";
    }
    return "scalar";
}

std::optional<KernelWidth> KernelWidthFromName(std::string_view name) {
    for (KernelWidth w : {KernelWidth::Scalar, KernelWidth::Sse2, KernelWidth::Avx2, KernelWidth::Avx512}) {
        // The match is exact, case included: "AVX2" gives nullopt.
        if (KernelWidthName(w) == name) return w;
    }
    return std::nullopt;
}
