// The kernels in 512-bit AVX-512 (this file is compiled with -mavx512f -mavx512bw -mavx512dq).
#include "synth/render_kernels_sets.h"

#if defined(__AVX512BW__) && defined(__AVX512DQ__)

#include <immintrin.h>

#include "synth/render_kernels_wide.h"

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

// x div 256 in 64-bit lanes, truncating toward zero.
inline __m512i DivideBy256(__m512i x) {
    return _mm512_srai_epi64(_mm512_add_epi64(x, _mm512_srli_epi64(_mm512_srai_epi64(x, 63), 56)), 8);
}

// Eight samples of a unit at a time. The samples' read positions lie within
// a few entries of each other (a delay moves slowly), so the entries are
// taken from a window of 16 held in two registers by two 64-bit permutes;
// where they spread wider, or the window would leave the ring, a gather.
void FlangerWetAvx512(const std::int64_t* ring, std::size_t size, std::uint64_t base, const FlangerUnitBlock* units,
                      int count, std::int64_t* wet) {
    const __m512i lanes = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i byte = _mm512_set1_epi64(255);
    const __m512i full = _mm512_set1_epi64(256);
    for (int u = 0; u < count; ++u) {
        const FlangerUnitBlock& unit = units[u];
        const std::uint64_t step = unit.delay1 - unit.delay0;  // modulo 2^64
        std::uint64_t weighted = 256 * unit.delay0;           // j x D1 + (256 - j) x D0, at lane 0
        const __m512i gain = _mm512_set1_epi64(unit.gain);
        for (std::size_t j = 0; j < 256; j += 8) {
            const __m512i w = _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(weighted)),
                                               _mm512_mullo_epi64(lanes, _mm512_set1_epi64(static_cast<long long>(step))));
            const __m512i d = _mm512_srli_epi64(w, 8);
            const __m512i f = _mm512_and_si512(d, byte);
            const __m512i pos = _mm512_sub_epi64(_mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(base + j)), lanes),
                                                 _mm512_srli_epi64(d, 8));
            // The lanes' positions lie within one entry of the line through
            // the first and last lane's, so from low to high covers them all
            // and the entries before them.
            const auto first = static_cast<std::int64_t>(base + j - ((weighted >> 8) >> 8));
            const auto last = static_cast<std::int64_t>(base + j + 7 - (((weighted + 7 * step) >> 8) >> 8));
            const std::int64_t low = (first < last ? first : last) - 2;
            const std::int64_t high = (first < last ? last : first) + 1;
            __m512i before, at;
            if (low >= 0 && high - low <= 15 && static_cast<std::size_t>(low) + 16 <= size) {
                const __m512i window0 = _mm512_loadu_si512(ring + low);
                const __m512i window1 = _mm512_loadu_si512(ring + low + 8);
                const __m512i index = _mm512_sub_epi64(pos, _mm512_set1_epi64(low));
                at = _mm512_permutex2var_epi64(window0, index, window1);
                before = _mm512_permutex2var_epi64(window0, _mm512_sub_epi64(index, _mm512_set1_epi64(1)), window1);
            } else {
                at = _mm512_i64gather_epi64(pos, ring, 8);
                before = _mm512_i64gather_epi64(_mm512_sub_epi64(pos, _mm512_set1_epi64(1)), ring, 8);
            }
            const __m512i v = _mm512_add_epi64(DivideBy256(_mm512_mullo_epi64(before, f)),
                                               DivideBy256(_mm512_mullo_epi64(at, _mm512_sub_epi64(full, f))));
            __m512i* out = reinterpret_cast<__m512i*>(wet + j);
            _mm512_storeu_si512(out, _mm512_add_epi64(_mm512_loadu_si512(out), _mm512_mullo_epi64(gain, v)));
            weighted += 8 * step;
        }
    }
}

constexpr RenderKernels kAvx512{KernelWidth::Avx512, &PlainVoiceAvx512, &wide_kernels::AdditiveVoice<Avx512>,
                                &FlangerWetAvx512};

}  // namespace

const RenderKernels* Avx512Kernels() { return &kAvx512; }

#else

const RenderKernels* Avx512Kernels() { return nullptr; }

#endif
