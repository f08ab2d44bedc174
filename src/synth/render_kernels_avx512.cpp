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
    static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    static V MultiplyLow16(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V MultiplyHighUnsigned16(V a, V b) { return _mm512_mulhi_epu16(a, b); }
    template <int n> static V ShiftLeft(V a) { return _mm512_slli_epi32(a, n); }
    template <int n> static V ShiftRightLogical(V a) { return _mm512_srli_epi32(a, n); }
    template <int n> static V ShiftRightArithmetic(V a) { return _mm512_srai_epi32(a, n); }
    static V GatherWords(const std::uint32_t* table, V index) {
        return _mm512_i32gather_epi32(index, table, 4);
    }
};

// Byte shuffles within each lane of the phase: the table index I (bits
// 16..23) into both 16-bit halves, and the weight w (bits 8..15) likewise.
inline __m512i IndexTwice(__m512i ph) {
    const __m512i pick = _mm512_broadcast_i32x4(_mm_setr_epi32(static_cast<int>(0x80028002u), static_cast<int>(0x80068006u),
                                                               static_cast<int>(0x800A800Au), static_cast<int>(0x800E800Eu)));
    return _mm512_shuffle_epi8(ph, pick);
}

inline __m512i WeightTwice(__m512i ph) {
    const __m512i pick = _mm512_broadcast_i32x4(_mm_setr_epi32(static_cast<int>(0x80018001u), static_cast<int>(0x80058005u),
                                                               static_cast<int>(0x80098009u), static_cast<int>(0x800D800Du)));
    return _mm512_shuffle_epi8(ph, pick);
}

// The reader of the table pairs for increments below 4 table steps per
// sample: the 16 samples from j on read at most 62 entries from the first
// one's index, so 64 entries of the wrapped table (in two registers) are a
// window that holds them, and one 16-bit permute reads T[I] into the low and
// T[I + 1] into the high half of each lane. The permute reads the low six
// bits of each index, so I - first is taken modulo 2^16 and the index I
// modulo 256 alike. Below 2 steps a sample the 32 samples of two steps of
// 16 read at most 62 entries too, and one window serves both (kSteps 2).
template <int kSteps>
class WindowPairs {
public:
    explicit WindowPairs(const std::int16_t* wrapped)
        : wrapped_(wrapped), low_(_mm512_setzero_si512()), high_(low_), offset_(low_) {}

    static bool Fits(std::uint32_t increment) { return (increment >> 16) < (kSteps == 1 ? 4u : 2u); }

    // at: the phase of sample j, the first of the samples.
    __m512i operator()(__m512i ph, std::uint32_t at, int j) {
        if (j % (16 * kSteps) == 0) {
            const std::uint32_t first = (at >> 16) & 255;
            low_ = _mm512_loadu_si512(wrapped_ + first);
            high_ = _mm512_loadu_si512(wrapped_ + first + 32);
            offset_ = _mm512_set1_epi32(static_cast<int>(first * 0x10001u - 0x10000u));
        }
        // (I - first, I - first + 1) in the low and high halves.
        const __m512i index = _mm512_sub_epi16(IndexTwice(ph), offset_);
        return _mm512_permutex2var_epi16(low_, index, high_);
    }

private:
    const std::int16_t* wrapped_;
    __m512i low_, high_, offset_;  // the window, and its first entry's index as subtracted
};

// Word k mod 256 of a 256-word table held in eight registers of 32, for
// the index k of every 16-bit lane: four two-register permutes on the low
// six bits of k, chosen among by bits 6 and 7.
inline __m512i LookUpWords(const __m512i (&words)[8], __m512i index) {
    const __m512i r0 = _mm512_permutex2var_epi16(words[0], index, words[1]);
    const __m512i r1 = _mm512_permutex2var_epi16(words[2], index, words[3]);
    const __m512i r2 = _mm512_permutex2var_epi16(words[4], index, words[5]);
    const __m512i r3 = _mm512_permutex2var_epi16(words[6], index, words[7]);
    const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
    return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, r0, r1), _mm512_mask_blend_epi16(bit6, r2, r3));
}

// The reader of the table pairs at any pitch: the whole table in eight
// registers of 32 entries, looked up at the indices I (low half of each
// lane) and I + 1 (high half).
class RegisterPairs {
public:
    explicit RegisterPairs(const std::int16_t* table) {
        for (int r = 0; r < 8; ++r) words_[r] = _mm512_loadu_si512(table + 32 * r);
    }

    __m512i operator()(__m512i ph, std::uint32_t = 0, int = 0) const {
        // I + 1 = 256 reads entry 0: only the low eight bits of an index count.
        const __m512i index = _mm512_add_epi16(IndexTwice(ph), _mm512_set1_epi32(0x10000));
        return LookUpWords(words_, index);
    }

private:
    __m512i words_[8];
};

// How a plain voice's gain moves over the block: none, computed rising or
// falling, or given for every sample.
enum class Gain { None, Rising, Falling, Given };

// A plain voice, 16 samples at a time; read(ph, at) gives the table pairs
// (T[I], T[I + 1]) of the samples j.. at the phases ph (at: sample j's). The gain at sample j
// is e0 + ((e1 - e0) x j) div 256 = e0 +- (|e1 - e0| x j) >> 8, or gains[j].
template <Gain kGain, class Read>
void PlainVoiceLoop(Read read, std::uint32_t phase, std::uint32_t increment, std::int32_t e0, std::int32_t e1,
                    const std::int32_t* gains, std::int32_t* mix) {
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i ph = wide_kernels::LanePhases<Avx512>(phase, increment);
    const __m512i step = _mm512_set1_epi32(static_cast<int>(increment * 16));
    const __m512i full = _mm512_set1_epi16(256);
    const std::int32_t span = e1 > e0 ? e1 - e0 : e0 - e1;
    __m512i ramp = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(span));  // |e1 - e0| x j, below 2^24
    const __m512i rampStep = _mm512_set1_epi32(span * 16);
    const __m512i base = _mm512_set1_epi32(e0);
    std::uint32_t at = phase;
    for (int j = 0; j < 256; j += 16) {
        const __m512i w = WeightTwice(ph);
        // (256 - w, w): the low halves from 256.
        const __m512i weights = _mm512_mask_sub_epi16(w, 0x55555555u, full, w);
        const __m512i sum = _mm512_madd_epi16(read(ph, at, j), weights);
        const __mmask16 negative = _mm512_movepi32_mask(sum);
        __m512i x;
        if constexpr (kGain == Gain::None) {
            // sum div 256, truncated: 255 added to the negative sums first.
            x = _mm512_srai_epi32(_mm512_mask_add_epi32(sum, negative, sum, _mm512_set1_epi32(255)), 8);
        } else {
            __m512i e;
            if constexpr (kGain == Gain::Given) {
                e = _mm512_loadu_si512(gains + j);
            } else {
                const __m512i moved = _mm512_srli_epi32(ramp, 8);
                e = kGain == Gain::Rising ? _mm512_add_epi32(base, moved) : _mm512_sub_epi32(base, moved);
                ramp = _mm512_add_epi32(ramp, rampStep);
            }
            // x = sum div 256 and (x e) div 65536, truncated, from the
            // magnitudes: |x| = |sum| >> 8 <= 2^15 and e < 2^16 each fill the
            // low half of a lane (the high halves 0), so the unsigned 16-bit
            // high product is |x| e >> 16; the sign is the sum's (e >= 0).
            const __m512i magnitude = _mm512_srli_epi32(_mm512_abs_epi32(sum), 8);
            const __m512i scaled = _mm512_mulhi_epu16(magnitude, e);
            x = _mm512_mask_sub_epi32(scaled, negative, _mm512_setzero_si512(), scaled);
        }
        __m512i* out = reinterpret_cast<__m512i*>(mix + j);
        _mm512_storeu_si512(out, _mm512_add_epi32(_mm512_loadu_si512(out), x));
        ph = _mm512_add_epi32(ph, step);
        at += 16 * increment;
    }
}

template <class Read>
void PlainVoiceWith(const Read& read, std::uint32_t phase, std::uint32_t increment, bool envelope, std::int32_t e0,
                    std::int32_t e1, const std::int32_t* gains, std::int32_t* mix) {
    if (!envelope) {
        PlainVoiceLoop<Gain::None>(read, phase, increment, e0, e1, gains, mix);
    } else if (gains != nullptr) {
        PlainVoiceLoop<Gain::Given>(read, phase, increment, e0, e1, gains, mix);
    } else if (e1 >= e0) {
        PlainVoiceLoop<Gain::Rising>(read, phase, increment, e0, e1, gains, mix);
    } else {
        PlainVoiceLoop<Gain::Falling>(read, phase, increment, e0, e1, gains, mix);
    }
}

void PlainVoiceWrappedAvx512(const std::int16_t* wrapped, std::uint32_t phase, std::uint32_t increment, bool envelope,
                             std::int32_t e0, std::int32_t e1, const std::int32_t* gains, std::int32_t* mix) {
    if (WindowPairs<2>::Fits(increment)) {
        PlainVoiceWith(WindowPairs<2>(wrapped), phase, increment, envelope, e0, e1, gains, mix);
        return;
    }
    if (WindowPairs<1>::Fits(increment)) {
        PlainVoiceWith(WindowPairs<1>(wrapped), phase, increment, envelope, e0, e1, gains, mix);
        return;
    }
    PlainVoiceWith(RegisterPairs(wrapped), phase, increment, envelope, e0, e1, gains, mix);
}

void PlainVoiceAvx512(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment, bool envelope,
                      std::int32_t e0, std::int32_t e1, std::int32_t* mix) {
    if (WindowPairs<1>::Fits(increment)) {
        alignas(64) std::int16_t wrapped[320];
        for (int r = 0; r < 8; ++r) _mm512_store_si512(wrapped + 32 * r, _mm512_loadu_si512(table + 32 * r));
        for (int r = 0; r < 2; ++r) _mm512_store_si512(wrapped + 256 + 32 * r, _mm512_loadu_si512(table + 32 * r));
        if (WindowPairs<2>::Fits(increment)) {
            PlainVoiceWith(WindowPairs<2>(wrapped), phase, increment, envelope, e0, e1, nullptr, mix);
        } else {
            PlainVoiceWith(WindowPairs<1>(wrapped), phase, increment, envelope, e0, e1, nullptr, mix);
        }
        return;
    }
    PlainVoiceWith(RegisterPairs(table), phase, increment, envelope, e0, e1, nullptr, mix);
}

void WaveVoiceAvx512(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t volume,
                     std::int32_t* mix) {
    const RegisterPairs read(wave);
    wide_kernels::WaveVoice<Avx512>(read, phase, increment, volume, mix);
}

void HeldSumsAvx512(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t* sum0,
                    std::int32_t* sum1) {
    const RegisterPairs read(wave);
    __m512i ph = wide_kernels::LanePhases<Avx512>(phase, increment);
    const __m512i step = _mm512_set1_epi32(static_cast<int>(16 * increment));
    for (int j = 0; j < 256; j += 16) {
        // (wave[I], wave[I + 1]) in the low and high halves, each sign-extended.
        const __m512i pairs = read(ph, j);
        _mm512_storeu_si512(sum0 + j, _mm512_srai_epi32(_mm512_slli_epi32(pairs, 16), 16));
        _mm512_storeu_si512(sum1 + j, _mm512_srai_epi32(pairs, 16));
        ph = _mm512_add_epi32(ph, step);
    }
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

// The sine table in eight registers of 32 words (from the low halves of a
// pair table) and its 16-bit lookup.
class SineRegisters {
public:
    explicit SineRegisters(const std::uint32_t* pairs) {
        for (int r = 0; r < 8; ++r) {
            const __m256i a = _mm512_cvtepi32_epi16(_mm512_loadu_si512(pairs + 32 * r));
            const __m256i b = _mm512_cvtepi32_epi16(_mm512_loadu_si512(pairs + 32 * r + 16));
            words_[r] = _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1);
        }
    }

    // SineTable[h mod 256] in every word lane.
    __m512i operator()(__m512i h) const {
        return LookUpWords(words_, h);
    }

private:
    __m512i words_[8];
};

// (s x a) div 2048 for the sines s of 32 samples, as two vectors of 16 dwords
// in the order the 16-bit unpacks leave (lane 4L + i: sample 8L + i of the
// low one, 8L + 4 + i of the high one). Each sine is paired with 1 where it
// is negative, so that one multiply-add with (a, 2047) adds the bias that
// makes the shift truncate toward zero.
inline void AddTerms(__m512i s, __m512i multiplierLow, __m512i multiplierHigh, __m512i& low, __m512i& high) {
    const __m512i negative = _mm512_srli_epi16(s, 15);
    low = _mm512_add_epi32(low, _mm512_srai_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(s, negative), multiplierLow), 11));
    high = _mm512_add_epi32(high, _mm512_srai_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(s, negative), multiplierHigh), 11));
}

// A filtered voice's harmonics, 32 samples at a time through all of them,
// the sines read from registers instead of gathered.
template <bool kBoth>
void AdditiveSumsAvx512(const HarmonicTerm* terms, int count, const std::int32_t* index, std::int32_t* sum0,
                        std::int32_t* sum1) {
    if (count == 0) return;
    const SineRegisters sine(terms[0].pairs);
    // The samples of the unpacked order, and the way back to the samples' order.
    const __m512i offsetLow = _mm512_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
    const __m512i offsetHigh = _mm512_add_epi32(offsetLow, _mm512_set1_epi32(4));
    const __m512i firstHalf = _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const __m512i secondHalf = _mm512_add_epi32(firstHalf, _mm512_set1_epi32(8));
    const __m512i bias = _mm512_set1_epi32(2047 << 16);
    for (int j = 0; j < 256; j += 32) {
        const __m256i i0 = _mm512_cvtepi32_epi16(_mm512_loadu_si512(index + j));
        const __m256i i1 = _mm512_cvtepi32_epi16(_mm512_loadu_si512(index + j + 16));
        const __m512i i = _mm512_inserti64x4(_mm512_castsi256_si512(i0), i1, 1);
        const __m512i jLow = _mm512_add_epi32(offsetLow, _mm512_set1_epi32(j));
        const __m512i jHigh = _mm512_add_epi32(offsetHigh, _mm512_set1_epi32(j));
        __m512i low0 = _mm512_setzero_si512(), high0 = _mm512_setzero_si512();
        __m512i low1 = _mm512_setzero_si512(), high1 = _mm512_setzero_si512();
        for (int t = 0; t < count; ++t) {
            const HarmonicTerm& h = terms[t];
            const __m512i k = _mm512_set1_epi16(static_cast<short>(h.k));
            // h0 = I x k + p and h1 = h0 + k, both read modulo 256.
            const __m512i h0 = _mm512_add_epi16(_mm512_mullo_epi16(i, k), _mm512_set1_epi16(static_cast<short>(h.phase)));
            const __m512i h1 = _mm512_add_epi16(h0, k);
            __m512i multiplierLow, multiplierHigh;
            if (h.step == 0) {
                multiplierLow = multiplierHigh = _mm512_or_si512(_mm512_set1_epi32(h.a0), bias);
            } else {
                // (256 A0 + j (A1 - A0)) >> 8; never negative.
                const __m512i base = _mm512_set1_epi32(256 * h.a0);
                const __m512i step = _mm512_set1_epi32(h.step);
                multiplierLow = _mm512_or_si512(_mm512_srai_epi32(_mm512_add_epi32(base, _mm512_mullo_epi32(jLow, step)), 8), bias);
                multiplierHigh = _mm512_or_si512(_mm512_srai_epi32(_mm512_add_epi32(base, _mm512_mullo_epi32(jHigh, step)), 8), bias);
            }
            AddTerms(sine(h0), multiplierLow, multiplierHigh, low0, high0);
            if constexpr (kBoth) AddTerms(sine(h1), multiplierLow, multiplierHigh, low1, high1);
        }
        const auto add = [&](std::int32_t* sum, __m512i low, __m512i high) {
            __m512i* at = reinterpret_cast<__m512i*>(sum + j);
            _mm512_storeu_si512(at, _mm512_add_epi32(_mm512_loadu_si512(at), _mm512_permutex2var_epi32(low, firstHalf, high)));
            _mm512_storeu_si512(at + 1, _mm512_add_epi32(_mm512_loadu_si512(at + 1), _mm512_permutex2var_epi32(low, secondHalf, high)));
        };
        add(sum0, low0, high0);
        if constexpr (kBoth) add(sum1, low1, high1);
    }
}

void AdditiveVoiceAvx512(const HarmonicTerm* terms, int count, const std::int32_t* index, std::int32_t* sum0,
                         std::int32_t* sum1) {
    if (sum1 != nullptr) {
        AdditiveSumsAvx512<true>(terms, count, index, sum0, sum1);
    } else {
        AdditiveSumsAvx512<false>(terms, count, index, sum0, sum1);
    }
}

constexpr RenderKernels kAvx512{KernelWidth::Avx512,
                                &PlainVoiceAvx512,
                                &PlainVoiceWrappedAvx512,
                                &WaveVoiceAvx512,
                                &wide_kernels::FilteredMix<Avx512>,
                                &HeldSumsAvx512,
                                &wide_kernels::EnvelopedBlock<Avx512>,
                                &AdditiveVoiceAvx512,
                                &FlangerWetAvx512};

}  // namespace

const RenderKernels* Avx512Kernels() { return &kAvx512; }

#else

const RenderKernels* Avx512Kernels() { return nullptr; }

#endif
