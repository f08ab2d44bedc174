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

// The reader of the table pairs for increments below 4 table steps per
// sample: the 16 samples from j on read at most 62 entries from the first
// one's index, so 64 entries of the table (in two registers) are a window
// that holds them, and one 16-bit permute reads T[I] into the low and
// T[I + 1] into the high half of each lane.
class WindowPairs {
public:
    WindowPairs(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment)
        : phase_(phase), increment_(increment) {
        for (int i = 0; i < 256; ++i) doubled_[i] = table[i];
        for (int i = 0; i < 64; ++i) doubled_[256 + i] = table[i];
    }

    static bool Fits(std::uint32_t increment) { return (increment >> 16) < 4; }

    __m512i operator()(__m512i ph, int j) const {
        const std::uint32_t first = ((phase_ + static_cast<std::uint32_t>(j) * increment_) >> 16) & 255;
        const __m512i low = _mm512_loadu_si512(doubled_ + first);
        const __m512i high = _mm512_loadu_si512(doubled_ + first + 32);
        const __m512i offset = _mm512_and_si512(
            _mm512_sub_epi32(_mm512_srli_epi32(ph, 16), _mm512_set1_epi32(static_cast<int>(first))), _mm512_set1_epi32(255));
        // offset in the low half, offset + 1 in the high half of each lane.
        const __m512i index = _mm512_add_epi32(_mm512_mullo_epi32(offset, _mm512_set1_epi32(0x10001)), _mm512_set1_epi32(0x10000));
        return _mm512_permutex2var_epi16(low, index, high);
    }

private:
    std::uint32_t phase_;
    std::uint32_t increment_;
    std::int16_t doubled_[320];  // T[i mod 256]
};

void PlainVoiceAvx512(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment, bool envelope,
                      std::int32_t e0, std::int32_t e1, std::int32_t* mix) {
    if (WindowPairs::Fits(increment)) {
        const WindowPairs read(table, phase, increment);
        wide_kernels::PlainVoice<Avx512>(read, phase, increment, envelope, e0, e1, mix);
        return;
    }
    const wide_kernels::GatheredPairs<Avx512> read(table);
    wide_kernels::PlainVoice<Avx512>(read, phase, increment, envelope, e0, e1, mix);
}

constexpr VoiceKernels kAvx512{KernelWidth::Avx512, &PlainVoiceAvx512, &wide_kernels::AdditiveVoice<Avx512>};

}  // namespace

const VoiceKernels* Avx512Kernels() { return &kAvx512; }

#else

const VoiceKernels* Avx512Kernels() { return nullptr; }

#endif
