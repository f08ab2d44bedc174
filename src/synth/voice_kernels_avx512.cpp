// The kernels in 512-bit AVX-512 (this file is compiled with -mavx512f -mavx512bw).
#include "synth/voice_kernels_sets.h"

#if defined(__AVX512BW__)

#include <immintrin.h>

#include "synth/voice_kernels_wide.h"

namespace {

struct Avx512 {
    using V = __m512i;
    static constexpr int kLanes = 16;
    static V Zero() { return _mm512_setzero_si512(); }
    static V Set(std::int32_t x) { return _mm512_set1_epi32(x); }
    static V Lanes() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static V Load(const std::int32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::int32_t* p, V x) { _mm512_storeu_si512(p, x); }
    static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    static V Subtract(V a, V b) { return _mm512_sub_epi32(a, b); }
    static V Multiply(V a, V b) { return _mm512_mullo_epi32(a, b); }
    static V MultiplyAddPairs(V a, V b) { return _mm512_madd_epi16(a, b); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    template <int n> static V ShiftLeft(V a) { return _mm512_slli_epi32(a, n); }
    template <int n> static V ShiftRightLogical(V a) { return _mm512_srli_epi32(a, n); }
    template <int n> static V ShiftRightArithmetic(V a) { return _mm512_srai_epi32(a, n); }
    // The 32-bit words at byte offsets 2 x index of a 16-bit table.
    static V GatherPairs(const std::int16_t* table, V index) {
        return _mm512_i32gather_epi32(index, table, 2);
    }
    static V GatherWords(const std::uint32_t* table, V index) {
        return _mm512_i32gather_epi32(index, table, 4);
    }
};

constexpr VoiceKernels kAvx512{KernelWidth::Avx512, &wide_kernels::PlainVoice<Avx512>, &wide_kernels::AdditiveVoice<Avx512>};

}  // namespace

const VoiceKernels* Avx512Kernels() { return &kAvx512; }

#else

const VoiceKernels* Avx512Kernels() { return nullptr; }

#endif
