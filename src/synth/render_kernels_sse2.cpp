// The kernels in 128-bit SSE2: the plain voice in 16-bit lanes, eight
// samples per step; a filtered voice's harmonics four samples per step.
#include "synth/render_kernels_sets.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>

#include "synth/render_kernels_wide.h"

namespace {

// The intrinsics the shared kernels without gather or 32-bit multiply use.
struct Sse2 {
    using V = __m128i;
    static constexpr int kLanes = 4;
    static V Load(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::int32_t* p, V x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static V Add(V a, V b) { return _mm_add_epi32(a, b); }
    static V Subtract(V a, V b) { return _mm_sub_epi32(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V MultiplyLow16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MultiplyHighUnsigned16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    template <int n> static V ShiftLeft(V a) { return _mm_slli_epi32(a, n); }
    template <int n> static V ShiftRightLogical(V a) { return _mm_srli_epi32(a, n); }
    template <int n> static V ShiftRightArithmetic(V a) { return _mm_srai_epi32(a, n); }
};

constexpr std::size_t kBlock = 256;

inline __m128i DivideBy256(__m128i x) {
    const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), _mm_set1_epi32(255));
    return _mm_srai_epi32(_mm_add_epi32(x, bias), 8);
}

inline __m128i DivideBy2048(__m128i x) {
    const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), _mm_set1_epi32(2047));
    return _mm_srai_epi32(_mm_add_epi32(x, bias), 11);
}

inline void AddTo(std::int32_t* sum, std::size_t j, __m128i x) {
    __m128i* at = reinterpret_cast<__m128i*>(sum + j);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), x));
}

// The table pairs (T[I], T[I + 1]) and weights (256 - w, w) of a block.
class PlainVoiceBlock {
public:
    PlainVoiceBlock(const std::int16_t* wrapped, std::uint32_t phase, std::uint32_t inc) {
        __m128i ph = _mm_set_epi32(static_cast<int>(phase + 3 * inc), static_cast<int>(phase + 2 * inc),
                                   static_cast<int>(phase + inc), static_cast<int>(phase));
        const __m128i step = _mm_set1_epi32(static_cast<int>(4 * inc));
        const __m128i byte = _mm_set1_epi32(255);
        const __m128i full = _mm_set1_epi32(256);
        for (std::size_t j = 0; j < kBlock; j += 4) {
            const __m128i index = _mm_and_si128(_mm_srli_epi32(ph, 16), byte);
            const __m128i w = _mm_and_si128(_mm_srli_epi32(ph, 8), byte);
            const __m128i weights = _mm_or_si128(_mm_sub_epi32(full, w), _mm_slli_epi32(w, 16));
            _mm_store_si128(reinterpret_cast<__m128i*>(&index_[j]), index);
            _mm_store_si128(reinterpret_cast<__m128i*>(&weights_[j]), weights);
            ph = _mm_add_epi32(ph, step);
        }
#pragma GCC unroll 8
        for (std::size_t j = 0; j < kBlock; ++j) std::memcpy(&pairs_[j], wrapped + index_[j], sizeof(std::uint32_t));
    }

    // (T[I + 1] x w + T[I] x (256 - w)) div 256 at samples j..j+7.
    __m128i Samples(std::size_t j) const { return _mm_packs_epi32(Interpolate(j), Interpolate(j + 4)); }

private:
    __m128i Interpolate(std::size_t j) const {
        const __m128i pairs = _mm_load_si128(reinterpret_cast<const __m128i*>(&pairs_[j]));
        const __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(&weights_[j]));
        return DivideBy256(_mm_madd_epi16(pairs, weights));
    }

    alignas(16) std::uint32_t index_[kBlock];
    alignas(16) std::uint32_t weights_[kBlock];
    alignas(16) std::uint32_t pairs_[kBlock];
};

// (x x e) div 65536 for signed 16-bit x and gains e of 0..65535 held in
// 16-bit lanes: the high half of the 32-bit product, plus one where the
// product is negative and not a multiple of 65536 (truncation toward zero).
inline __m128i ScaleByGain(__m128i x, __m128i e) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_mullo_epi16(x, e);
    // mulhi treats e as signed; e >= 32768 is e - 65536 there, so add x back.
    const __m128i high = _mm_add_epi16(_mm_mulhi_epi16(x, e), _mm_and_si128(_mm_srai_epi16(e, 15), x));
    const __m128i inexact = _mm_andnot_si128(_mm_cmpeq_epi16(low, zero), _mm_cmplt_epi16(high, zero));
    return _mm_sub_epi16(high, inexact);
}

// The ramp of an envelope gain over the block: e0 + ((e1 - e0) x j) div 256
// at j..j+7 in 16-bit lanes. (|e1 - e0| x j) div 256 is the high half of
// |e1 - e0| x 256 j, both 16-bit; the gain moves by it toward e1, which is
// the truncating division of the signed product.
class GainRamp {
public:
    GainRamp(std::int32_t e0, std::int32_t e1)
        : base_(_mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(e0)))),
          span_(_mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(e1 > e0 ? e1 - e0 : e0 - e1)))),
          steps_(_mm_set_epi16(1792, 1536, 1280, 1024, 768, 512, 256, 0)),
          falling_(e1 < e0) {}

    __m128i At(std::size_t j) const {
        const auto t = static_cast<short>(256 * j);
        const __m128i moved = _mm_mulhi_epu16(span_, _mm_add_epi16(_mm_set1_epi16(t), steps_));
        return falling_ ? _mm_sub_epi16(base_, moved) : _mm_add_epi16(base_, moved);
    }

private:
    __m128i base_, span_;
    __m128i steps_;  // 256 x (0..7), the offsets of a group's eight samples
    bool falling_;
};

// Adds eight 16-bit samples to the 32-bit mix at j.
inline void AddToMix(std::int32_t* mix, std::size_t j, __m128i x) {
    __m128i* at = reinterpret_cast<__m128i*>(mix + j);
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
    const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), lo));
    _mm_storeu_si128(at + 1, _mm_add_epi32(_mm_loadu_si128(at + 1), hi));
}

// `wrapped` holds T[0] again at 256 (T[I + 1] at I = 255).
void PlainVoiceWrappedSse2(const std::int16_t* wrapped, std::uint32_t phase, std::uint32_t increment, bool envelope,
                           std::int32_t e0, std::int32_t e1, const std::int32_t*, std::int32_t* mix) {
    const PlainVoiceBlock block(wrapped, phase, increment);
    if (!envelope) {
        for (std::size_t j = 0; j < kBlock; j += 8) AddToMix(mix, j, block.Samples(j));
    } else if (e0 == e1) {
        const __m128i e = _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(e1)));
        for (std::size_t j = 0; j < kBlock; j += 8) AddToMix(mix, j, ScaleByGain(block.Samples(j), e));
    } else {
        const GainRamp ramp(e0, e1);
        for (std::size_t j = 0; j < kBlock; j += 8) AddToMix(mix, j, ScaleByGain(block.Samples(j), ramp.At(j)));
    }
}

void PlainVoiceSse2(const std::int16_t* table, std::uint32_t phase, std::uint32_t increment, bool envelope,
                    std::int32_t e0, std::int32_t e1, std::int32_t* mix) {
    std::int16_t wrapped[258];
    std::memcpy(wrapped, table, 256 * sizeof(std::int16_t));
    wrapped[256] = table[0];
    wrapped[257] = 0;
    PlainVoiceWrappedSse2(wrapped, phase, increment, envelope, e0, e1, nullptr, mix);
}

// The low 32 bits of the lanes' products, signed or not alike.
inline __m128i MultiplyLow(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i DivideBy128(__m128i x) {
    const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), _mm_set1_epi32(127));
    return _mm_srai_epi32(_mm_add_epi32(x, bias), 7);
}

void WaveVoiceSse2(const std::int16_t* wave, std::uint32_t phase, std::uint32_t increment, std::int32_t volume,
                   std::int32_t* mix) {
    std::int16_t wrapped[258];
    std::memcpy(wrapped, wave, 256 * sizeof(std::int16_t));
    wrapped[256] = wave[0];
    wrapped[257] = 0;
    const PlainVoiceBlock block(wrapped, phase, increment);
    // Each 16-bit sample paired with 0 and multiplied by (volume, any): x x volume.
    const __m128i scale = _mm_set1_epi32(volume);
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t j = 0; j < kBlock; j += 8) {
        const __m128i x = block.Samples(j);
        AddTo(mix, j, DivideBy128(_mm_madd_epi16(_mm_unpacklo_epi16(x, zero), scale)));
        AddTo(mix, j + 4, DivideBy128(_mm_madd_epi16(_mm_unpackhi_epi16(x, zero), scale)));
    }
}

void FilteredMixSse2(const std::int32_t* sum0, const std::int32_t* sum1, std::uint32_t phase, std::uint32_t increment,
                     std::int32_t volume, std::int32_t* mix) {
    __m128i ph = _mm_set_epi32(static_cast<int>(phase + 3 * increment), static_cast<int>(phase + 2 * increment),
                               static_cast<int>(phase + increment), static_cast<int>(phase));
    const __m128i step = _mm_set1_epi32(static_cast<int>(4 * increment));
    const __m128i byte = _mm_set1_epi32(255);
    const __m128i full = _mm_set1_epi32(256);
    const __m128i scale = _mm_set1_epi32(volume);
    for (std::size_t j = 0; j < kBlock; j += 4) {
        const __m128i w = _mm_and_si128(_mm_srli_epi32(ph, 8), byte);
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum0 + j));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum1 + j));
        // |sum| < 2^23: the products and their sum fit 32 bits.
        const __m128i x = _mm_add_epi32(MultiplyLow(s1, w), MultiplyLow(s0, _mm_sub_epi32(full, w)));
        AddTo(mix, j, DivideBy128(MultiplyLow(DivideBy256(x), scale)));
        ph = _mm_add_epi32(ph, step);
    }
}

// One harmonic, four samples per step: SineTable[h0] and SineTable[h1] are
// read as one pair and each multiplied by the amplitude with a 16-bit
// multiply-add (the pair times (a, 0) and times (0, a)).
void AddHarmonic(const HarmonicTerm& h, const std::int32_t* index, std::int32_t* sum0, std::int32_t* sum1) {
    // h0 = (I x k + p) mod 256 in 16-bit lanes (I x k is at most 255 x 64).
    alignas(16) std::uint16_t h0[kBlock];
    const __m128i kk = _mm_set1_epi16(static_cast<short>(h.k));
    const __m128i p = _mm_set1_epi16(static_cast<short>(h.phase));
    const __m128i byte = _mm_set1_epi16(255);
    for (std::size_t j = 0; j < kBlock; j += 8) {
        const __m128i i = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(index + j)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(index + j + 4)));
        const __m128i x = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(i, kk), p), byte);
        _mm_store_si128(reinterpret_cast<__m128i*>(&h0[j]), x);
    }
    alignas(16) std::uint32_t read[kBlock];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kBlock; ++j) read[j] = h.pairs[h0[j]];

    // a in the low half of each lane multiplies SineTable[h0], a << 16 SineTable[h1].
    __m128i a = _mm_set1_epi32(h.a0);
    const std::int32_t base = 256 * h.a0;
    __m128i weighted = _mm_set_epi32(base + 3 * h.step, base + 2 * h.step, base + h.step, base);
    const __m128i step = _mm_set1_epi32(4 * h.step);
    for (std::size_t j = 0; j < kBlock; j += 4) {
        if (h.step != 0) {
            // (j x A1 + (256 - j) x A0) div 256; never negative.
            a = _mm_srai_epi32(weighted, 8);
            weighted = _mm_add_epi32(weighted, step);
        }
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(&read[j]));
        AddTo(sum0, j, DivideBy2048(_mm_madd_epi16(x, a)));
        if (sum1 != nullptr) AddTo(sum1, j, DivideBy2048(_mm_madd_epi16(x, _mm_slli_epi32(a, 16))));
    }
}

void AdditiveVoiceSse2(const HarmonicTerm* terms, int count, const std::int32_t* index, std::int32_t* sum0,
                       std::int32_t* sum1) {
    for (int t = 0; t < count; ++t) AddHarmonic(terms[t], index, sum0, sum1);
}

constexpr RenderKernels kSse2{KernelWidth::Sse2,
                              &PlainVoiceSse2,
                              &PlainVoiceWrappedSse2,
                              &WaveVoiceSse2,
                              &FilteredMixSse2,
                              &HeldSumsScalar,
                              &wide_kernels::EnvelopedBlock<Sse2>,
                              &AdditiveVoiceSse2,
                              &FlangerWetScalar};

}  // namespace

const RenderKernels* Sse2Kernels() { return &kSse2; }

#else

const RenderKernels* Sse2Kernels() { return nullptr; }

#endif
