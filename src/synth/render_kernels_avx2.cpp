// The kernels in 256-bit AVX2 (this file is compiled with -mavx2).
#include "synth/render_kernels_sets.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include "synth/render_kernels_wide.h"

namespace {

// The vector operations that the wide_kernels templates take as their parameter, here on eight
// 32-bit lanes. A template written against these names runs at another width when given another
// such struct.
struct Avx2 {
    using V = __m256i;
    static constexpr int kLanes = 8;
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set(std::int32_t x) { return _mm256_set1_epi32(x); }
    // setr lists the lowest lane first, so lane i holds i and matches the i-th value that Load
    // reads.
    static V Lanes() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    // Unaligned access, so callers' blocks need no special alignment.
    static V Load(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::int32_t* p, V x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Subtract(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Multiply(V a, V b) { return _mm256_mullo_epi32(a, b); }
    // Works on signed 16-bit halves: each lane becomes low x low + high x high. The pair (100,
    // 200) against (192, 64) gives 19200 + 12800 = 32000, which is 125 after division by 256.
    static V MultiplyAddPairs(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V MultiplyLow16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    // Treats the halves as unsigned, so signed values must go in as magnitudes and get their sign
    // back afterwards.
    static V MultiplyHighUnsigned16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    template <int n> static V ShiftLeft(V a) { return _mm256_slli_epi32(a, n); }
    template <int n> static V ShiftRightLogical(V a) { return _mm256_srli_epi32(a, n); }
    // Rounds down, so a negative value needs 255 added before a shift by 8 to truncate like the
    // scalar division.
    template <int n> static V ShiftRightArithmetic(V a) { return _mm256_srai_epi32(a, n); }
    // The 32-bit words at byte offsets 2 x index of a 16-bit table, and the
    // words at index of a 32-bit table. Eight loads: faster than the gather
    // instruction on the processors measured.
    static V GatherPairs(const std::int16_t* table, V index) {
        // The aligned store and load below fault on addresses that are not multiples of 32.
        alignas(32) std::int32_t at[8];
        alignas(32) std::uint32_t read[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        // Copies entry at[i] into the low half and the one after it into the high half. Index 255
        // therefore reads entry 256, which the table must have. The copy also permits odd entries,
        // where a 32-bit read would be misaligned.
        for (int i = 0; i < 8; ++i) __builtin_memcpy(&read[i], table + at[i], 4);
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(read));
    }
    static V GatherWords(const std::uint32_t* table, V index) {
        alignas(32) std::int32_t at[8];
        alignas(32) std::uint32_t read[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        // Indices are used as they come, so they must already be reduced to the table's range.
        for (int i = 0; i < 8; ++i) read[i] = table[at[i]];
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(read));
    }
};

// The shared gains go unread; the kernel receives e0 and e1 instead.
void PlainVoiceWrappedAvx2(const std::int16_t* wrapped, std::uint32_t phase, std::uint32_t increment, bool envelope,
                           std::int32_t e0, std::int32_t e1, const std::int32_t*, std::int32_t* mix) {
    const wide_kernels::GatheredPairs<Avx2> read(wrapped);
    wide_kernels::PlainVoice<Avx2>(read, phase, increment, envelope, e0, e1, mix);
}

void PlainVoiceAvx2(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment, bool envelope,
                    std::int32_t e0, std::int32_t e1, std::int32_t* mix) {
    // Built anew on every call, a cost that voices holding a WrappedTable avoid by calling the
    // wrapped kernel directly.
    const wide_kernels::RepeatedFirst wrapped(table);
    PlainVoiceWrappedAvx2(wrapped.entries, phase, increment, envelope, e0, e1, nullptr, mix);
}

void WaveVoiceAvx2(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t volume,
                   std::int32_t* mix) {
    // Declared before the reader so that its entries outlive it.
    const wide_kernels::RepeatedFirst wrapped(wave);
    const wide_kernels::GatheredPairs<Avx2> read(wrapped.entries);
    wide_kernels::WaveVoice<Avx2>(read, phase, increment, volume, mix);
}

// Held sums and flanger units use the scalar functions, so this set is complete and no caller has
// to test for a null entry.
constexpr RenderKernels kAvx2{KernelWidth::Avx2,
                              &PlainVoiceAvx2,
                              &PlainVoiceWrappedAvx2,
                              &WaveVoiceAvx2,
                              &wide_kernels::FilteredMix<Avx2>,
                              &HeldSumsScalar,
                              &wide_kernels::EnvelopedBlock<Avx2>,
                              &wide_kernels::AdditiveVoice<Avx2>,
                              &FlangerWetScalar};

}  // namespace

// Says only that the set was built. Go through KernelsOfWidth, which checks the processor first.
const RenderKernels* Avx2Kernels() { return &kAvx2; }

#else

// Built without AVX2, the null makes KernelsOfWidth report the width as unavailable, and Chosen
// moves on to a narrower one.
const RenderKernels* Avx2Kernels() { return nullptr; }

#endif
