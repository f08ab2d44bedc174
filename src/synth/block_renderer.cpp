#include "synth/block_renderer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "synth/modulations.h"
#include "synth/rounding.h"

namespace {

using Samples = std::array<std::int64_t, kBlockSize>;

constexpr std::uint32_t kPhaseMask = 0xFFFFFF;

// Interpolated read of a table at a 24-bit phase: index I and the top 8 bits
// of the fraction as the weight.
inline std::int32_t ReadTable(const VoiceTable& t, std::uint32_t phase) {
    const std::uint32_t i = phase >> 16;
    const std::int32_t w = static_cast<std::int32_t>((phase >> 8) & 255);
    return (t[(i + 1) & 255] * w + t[i] * (256 - w)) / 256;
}

inline std::int64_t Depth(const VoiceState& voice, int j) {
    return (j * voice.depth1) / 256 + ((256 - j) * voice.depth0) / 256;
}

void RenderPlainVoice(VoiceState& voice, Samples& s) {
    std::uint32_t phase = voice.phase;
    const std::uint32_t inc = voice.increment;
    for (int j = 0; j < kBlockSize; ++j) {
        s[static_cast<std::size_t>(j)] = ReadTable(voice.carrier, phase);
        phase = (phase + inc) & kPhaseMask;
    }
    voice.phase = phase;
}

void RenderFrequencyModulated(VoiceState& voice, Samples& s) {
    std::uint32_t phase = voice.phase;
    const std::uint32_t inc = voice.increment;
    for (int j = 0; j < kBlockSize; ++j) {
        const std::int64_t m = ReadTable(voice.modulator, phase);
        std::int64_t p = (Depth(voice, j) * m) / 12 + static_cast<std::int64_t>(phase);
        p = p & kPhaseMask;  // the read position modulo 2^24, never negative
        s[static_cast<std::size_t>(j)] = ReadTable(voice.carrier, static_cast<std::uint32_t>(p));
        phase = (phase + inc) & kPhaseMask;
    }
    voice.phase = phase;
}

void RenderCrossfade(VoiceState& voice, Samples& s) {
    std::uint32_t phase = voice.phase;
    const std::uint32_t inc = voice.increment;
    const VoiceTable& t = voice.carrier;
    const VoiceTable& m = voice.modulator;
    for (int j = 0; j < kBlockSize; ++j) {
        const std::uint32_t i = phase >> 16;
        const std::uint32_t i1 = (i + 1) & 255;
        const std::int64_t w = (phase >> 8) & 255;
        const std::int64_t tv = t[i1] * w + t[i] * (256 - w);
        const std::int64_t uv = m[i1] * w + m[i] * (256 - w);
        const std::int64_t d = Depth(voice, j);
        s[static_cast<std::size_t>(j)] = (uv * d + tv * (256 - d)) / 65536;
        phase = (phase + inc) & kPhaseMask;
    }
    voice.phase = phase;
}

void RenderSilentVoice(VoiceState& voice, Samples& s) {
    s.fill(0);
    for (int j = 0; j < kBlockSize; ++j) voice.phase = (voice.phase + voice.increment) & kPhaseMask;
}

// One harmonic of an additive voice added into the two interpolation sums
// (the harmonic's sine at index I and at index I + 1).
void AddHarmonic(const std::int32_t* sine, const std::array<std::int32_t, kBlockSize>& index, int k,
                 int phaseOffset, std::int32_t a0, std::int32_t a1,
                 std::array<std::int32_t, kBlockSize>& sum0, std::array<std::int32_t, kBlockSize>& sum1) {
    if (a0 == a1) {
        // Constant amplitude over the block: every term is one of 256 products.
        std::array<std::int32_t, 256> product;
        for (std::size_t h = 0; h < 256; ++h) product[h] = (sine[h] * a0) / 2048;
        for (std::size_t j = 0; j < kBlockSize; ++j) {
            const auto h0 = static_cast<std::size_t>((index[j] * k + phaseOffset) & 255);
            sum0[j] += product[h0];
            sum1[j] += product[(h0 + static_cast<std::size_t>(k)) & 255];
        }
        return;
    }
    // j x A1 + (256 - j) x A0, stepped by A1 - A0 per sample; never negative.
    std::int32_t weighted = 256 * a0;
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        const std::int32_t a = weighted >> 8;
        const std::int32_t h0 = (index[j] * k + phaseOffset) & 255;
        const std::int32_t h1 = (h0 + k) & 255;  // ((I + 1) x k) mod 256 + p
        sum0[j] += (sine[h0] * a) / 2048;
        sum1[j] += (sine[h1] * a) / 2048;
        weighted += a1 - a0;
    }
}

using Index32 = std::array<std::int32_t, kBlockSize>;
using Sums32 = std::array<std::int32_t, kBlockSize>;

#if defined(__SSE2__)

inline __m128i DivideBy2048(__m128i x) {
    const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), _mm_set1_epi32(2047));
    return _mm_srai_epi32(_mm_add_epi32(x, bias), 11);
}

inline void AddTo(Sums32& sum, std::size_t j, __m128i x) {
    __m128i* at = reinterpret_cast<__m128i*>(&sum[j]);
    _mm_store_si128(at, _mm_add_epi32(_mm_load_si128(at), x));
}

// One harmonic added into the two interpolation sums, four samples per step:
// SineTable[h0] and SineTable[h1] are read as one pair (h1 = h0 + k mod 256)
// and each multiplied by the amplitude with a 16-bit multiply-add (the pair
// times (a, 0) and times (0, a)). Needs amplitudes of 0..32767. Returns false
// when the harmonic needs the general path.
bool AddHarmonicPaired(const std::vector<SinePairs>& sinePairs, const Index32& index, int k, int phaseOffset,
                       std::int32_t a0, std::int32_t a1, Sums32& sum0, Sums32& sum1) {
    if (sinePairs.size() < static_cast<std::size_t>(k) || a0 < 0 || a0 > 32767 || a1 < 0 || a1 > 32767) {
        return false;
    }
    const SinePairs& pairs = sinePairs[static_cast<std::size_t>(k - 1)];
    // h0 = (I x k + p) mod 256 in 16-bit lanes (I x k is at most 255 x 64).
    alignas(16) std::array<std::uint16_t, kBlockSize> h0;
    const __m128i kk = _mm_set1_epi16(static_cast<short>(k));
    const __m128i p = _mm_set1_epi16(static_cast<short>(phaseOffset));
    const __m128i byte = _mm_set1_epi16(255);
    for (std::size_t j = 0; j < kBlockSize; j += 8) {
        const __m128i i = _mm_packs_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(&index[j])),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(&index[j + 4])));
        const __m128i h = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(i, kk), p), byte);
        _mm_store_si128(reinterpret_cast<__m128i*>(&h0[j]), h);
    }
    alignas(16) std::array<std::uint32_t, kBlockSize> read;
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kBlockSize; ++j) read[j] = pairs[h0[j]];

    // a in the low half of each lane multiplies SineTable[h0], a << 16 SineTable[h1].
    __m128i a = _mm_set1_epi32(a0);
    __m128i weighted = _mm_set_epi32(256 * a0 + 3 * (a1 - a0), 256 * a0 + 2 * (a1 - a0), 256 * a0 + (a1 - a0), 256 * a0);
    const __m128i step = _mm_set1_epi32(4 * (a1 - a0));
    for (std::size_t j = 0; j < kBlockSize; j += 4) {
        if (a0 != a1) {
            // (j x A1 + (256 - j) x A0) div 256; never negative.
            a = _mm_srai_epi32(weighted, 8);
            weighted = _mm_add_epi32(weighted, step);
        }
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(&read[j]));
        AddTo(sum0, j, DivideBy2048(_mm_madd_epi16(x, a)));
        AddTo(sum1, j, DivideBy2048(_mm_madd_epi16(x, _mm_slli_epi32(a, 16))));
    }
    return true;
}

#else

bool AddHarmonicPaired(const std::vector<SinePairs>&, const Index32&, int, int, std::int32_t, std::int32_t, Sums32&, Sums32&) {
    return false;
}

#endif

// A filtered voice, harmonic by harmonic on the sine table.
void RenderAdditiveVoice(const SynthBuild& b, int v, VoiceState& voice, Samples& s) {
    alignas(16) Index32 index{};
    Index32 weight{};
    std::uint32_t phase = voice.phase;
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        index[j] = static_cast<std::int32_t>(phase >> 16);
        weight[j] = static_cast<std::int32_t>((phase >> 8) & 255);
        phase = (phase + voice.increment) & kPhaseMask;
    }
    voice.phase = phase;

    alignas(16) Sums32 sum0{};
    alignas(16) Sums32 sum1{};
    const std::int8_t* phases = b.p.Phases[v - 1];
    for (int k = 1; k <= b.k.harmonicCount; ++k) {
        const auto a0 = static_cast<std::int32_t>(voice.amp0[static_cast<std::size_t>(k - 1)]);
        const auto a1 = static_cast<std::int32_t>(voice.amp1[static_cast<std::size_t>(k - 1)]);
        if (a0 == 0 && a1 == 0) continue;
        if (AddHarmonicPaired(b.sinePairs, index, k, phases[k - 1], a0, a1, sum0, sum1)) continue;
        AddHarmonic(b.sineTable.data(), index, k, phases[k - 1], a0, a1, sum0, sum1);
    }
    const std::int64_t volume = b.p.VoiceVolume[v - 1];
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        const std::int64_t w = weight[j];
        const std::int64_t mixed = (sum1[j] * w + sum0[j] * (256 - w)) / 256;
        s[j] = (mixed * volume) / 128;
    }
}

// A table voice without double attack: rendered into 32-bit samples (a table
// sample never exceeds 32760, so a sample times an envelope gain of at most
// 65535 fits), enveloped and added to its bus in passes the compiler can
// vectorise. `read` gives the voice's sample at a phase and position j.
template <class Bus, class Read>
void AccumulateTableVoice(VoiceState& voice, Bus& bus, Read read) {
    std::array<std::int32_t, kBlockSize> x;
    std::uint32_t phase = voice.phase;
    const std::uint32_t inc = voice.increment;
    for (int j = 0; j < kBlockSize; ++j) {
        x[static_cast<std::size_t>(j)] = read(phase, j);
        phase = (phase + inc) & kPhaseMask;
    }
    voice.phase = phase;
    if (voice.envelopeOn) {
        const auto e0 = static_cast<std::int32_t>(voice.envelope0);
        const auto e1 = static_cast<std::int32_t>(voice.envelope1);
        if (e0 == e1) {
            for (std::size_t j = 0; j < kBlockSize; ++j) x[j] = (x[j] * e1) / 65536;
        } else {
            for (std::size_t j = 0; j < kBlockSize; ++j) {
                const std::int32_t e = e0 + ((e1 - e0) * static_cast<std::int32_t>(j)) / 256;
                x[j] = (x[j] * e) / 65536;
            }
        }
    }
    for (std::size_t j = 0; j < kBlockSize; ++j) bus[j] += x[j];
}

using Mix32 = std::array<std::int32_t, kBlockSize>;

bool GainInRange(std::int64_t e) { return e >= 0 && e <= 65535; }

#if defined(__SSE2__)

// A plain table voice (no transform, no double attack), eight samples per
// step in 16-bit lanes. Every table sample, and every sample times an
// envelope gain of 0..65535 divided by 65536, fits 16 bits; the sum of all
// voices fits the 32-bit mix.
class PlainVoiceKernel {
public:
    explicit PlainVoiceKernel(const VoiceState& voice) {
        std::memcpy(wrapped_.data(), voice.carrier.data(), sizeof(VoiceTable));
        wrapped_[256] = voice.carrier[0];  // T[I + 1] at I = 255
        wrapped_[257] = 0;
    }

    // Table positions and interpolation weights of the block, from `phase`;
    // returns the phase after the block.
    std::uint32_t Positions(std::uint32_t phase, std::uint32_t inc) {
        __m128i ph = _mm_set_epi32(static_cast<int>(phase + 3 * inc), static_cast<int>(phase + 2 * inc),
                                   static_cast<int>(phase + inc), static_cast<int>(phase));
        const __m128i step = _mm_set1_epi32(static_cast<int>(4 * inc));
        const __m128i byte = _mm_set1_epi32(255);
        const __m128i full = _mm_set1_epi32(256);
        for (std::size_t j = 0; j < kBlockSize; j += 4) {
            const __m128i index = _mm_and_si128(_mm_srli_epi32(ph, 16), byte);
            const __m128i w = _mm_and_si128(_mm_srli_epi32(ph, 8), byte);
            // (256 - w) in the low half, w in the high half: the weights of T[I] and T[I + 1].
            const __m128i weights = _mm_or_si128(_mm_sub_epi32(full, w), _mm_slli_epi32(w, 16));
            _mm_store_si128(reinterpret_cast<__m128i*>(&index_[j]), index);
            _mm_store_si128(reinterpret_cast<__m128i*>(&weights_[j]), weights);
            ph = _mm_add_epi32(ph, step);
        }
#pragma GCC unroll 8
        for (std::size_t j = 0; j < kBlockSize; ++j) {
            std::memcpy(&pairs_[j], &wrapped_[index_[j]], sizeof(std::uint32_t));
        }
        return (phase + static_cast<std::uint32_t>(kBlockSize) * inc) & kPhaseMask;
    }

    // (T[I + 1] x w + T[I] x (256 - w)) div 256 at samples j..j+7.
    __m128i Samples(std::size_t j) const {
        return _mm_packs_epi32(Interpolate(j), Interpolate(j + 4));
    }

private:
    __m128i Interpolate(std::size_t j) const {
        const __m128i pairs = _mm_load_si128(reinterpret_cast<const __m128i*>(&pairs_[j]));
        const __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(&weights_[j]));
        const __m128i sum = _mm_madd_epi16(pairs, weights);
        return DivideBy256(sum);
    }

    static __m128i DivideBy256(__m128i x) {
        const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), _mm_set1_epi32(255));
        return _mm_srai_epi32(_mm_add_epi32(x, bias), 8);
    }

    // Filled by the constructor and Positions before any read.
    alignas(16) std::array<std::int16_t, 258> wrapped_;
    alignas(16) std::array<std::uint32_t, kBlockSize> index_;
    alignas(16) std::array<std::uint32_t, kBlockSize> weights_;
    alignas(16) std::array<std::uint32_t, kBlockSize> pairs_;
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
          falling_(e1 < e0) {}

    __m128i At(std::size_t j) const {
        const auto t = static_cast<short>(256 * j);
        const __m128i times = _mm_add_epi16(_mm_set1_epi16(t), kSteps);
        const __m128i moved = _mm_mulhi_epu16(span_, times);
        return falling_ ? _mm_sub_epi16(base_, moved) : _mm_add_epi16(base_, moved);
    }

private:
    // 256 x (0..7), the offsets of a group's eight samples.
    inline static const __m128i kSteps = _mm_set_epi16(1792, 1536, 1280, 1024, 768, 512, 256, 0);
    __m128i base_, span_;
    bool falling_;
};

// Adds eight 16-bit samples to the 32-bit mix at j.
inline void AddToMix(Mix32& mix, std::size_t j, __m128i x) {
    __m128i* at = reinterpret_cast<__m128i*>(&mix[j]);
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
    const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
    _mm_store_si128(at, _mm_add_epi32(_mm_load_si128(at), lo));
    _mm_store_si128(at + 1, _mm_add_epi32(_mm_load_si128(at + 1), hi));
}

// A plain table voice into the 32-bit mix. Returns false when the voice needs
// the general path (an envelope gain outside 0..65535).
bool AccumulatePlainVoice(VoiceState& voice, Mix32& mix) {
    if (voice.envelopeOn && !(GainInRange(voice.envelope0) && GainInRange(voice.envelope1))) return false;
    PlainVoiceKernel kernel(voice);
    voice.phase = kernel.Positions(voice.phase, voice.increment);
    if (!voice.envelopeOn) {
        for (std::size_t j = 0; j < kBlockSize; j += 8) AddToMix(mix, j, kernel.Samples(j));
        return true;
    }
    const auto e0 = static_cast<std::int32_t>(voice.envelope0);
    const auto e1 = static_cast<std::int32_t>(voice.envelope1);
    if (e0 == e1) {
        const __m128i e = _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(e1)));
        for (std::size_t j = 0; j < kBlockSize; j += 8) AddToMix(mix, j, ScaleByGain(kernel.Samples(j), e));
        return true;
    }
    const GainRamp ramp(e0, e1);
    for (std::size_t j = 0; j < kBlockSize; j += 8) AddToMix(mix, j, ScaleByGain(kernel.Samples(j), ramp.At(j)));
    return true;
}

#else

bool AccumulatePlainVoice(VoiceState& voice, Mix32& mix) {
    if (voice.envelopeOn && !(GainInRange(voice.envelope0) && GainInRange(voice.envelope1))) return false;
    const VoiceTable& t = voice.carrier;
    AccumulateTableVoice(voice, mix, [&](std::uint32_t phase, int) -> std::int32_t { return ReadTable(t, phase); });
    return true;
}

#endif

// Returns false when the voice needs the general path.
bool AccumulateFast(const SynthBuild& b, int v, VoiceState& voice, Samples& bus) {
    if (!voice.tableBuilt || voice.doubleAttackOn) return false;
    const VoiceTable& t = voice.carrier;
    const VoiceTable& m = voice.modulator;
    switch (b.p.TransformType[v - 1]) {
        case 1:
            AccumulateTableVoice(voice, bus, [&](std::uint32_t phase, int j) -> std::int32_t {
                const std::int64_t mod = ReadTable(m, phase);
                const std::int64_t p = ((Depth(voice, j) * mod) / 12 + phase) & kPhaseMask;
                return ReadTable(t, static_cast<std::uint32_t>(p));
            });
            return true;
        default:
            return false;
    }
}

void RenderVoiceSamples(const SynthBuild& b, int v, VoiceState& voice, Samples& s) {
    if (voice.additive) {
        RenderAdditiveVoice(b, v, voice, s);
        return;
    }
    switch (b.p.TransformType[v - 1]) {
        case 0: RenderPlainVoice(voice, s); break;
        case 1: RenderFrequencyModulated(voice, s); break;
        case 2: RenderCrossfade(voice, s); break;
        default: RenderSilentVoice(voice, s); break;
    }
}

void ApplyVoiceEnvelope(const VoiceState& voice, Samples& s) {
    const std::int64_t e0 = voice.envelope0;
    const std::int64_t e1 = voice.envelope1;
    for (int j = 0; j < kBlockSize; ++j) {
        const std::int64_t e = e1 == e0 ? e1 : e0 + ((e1 - e0) * j) / 256;
        auto& x = s[static_cast<std::size_t>(j)];
        x = (x * e) / 65536;
    }
}

// Applies the double attack to a voice's block; ends the voice when its
// second attack is over.
void ApplyDoubleAttack(const SynthBuild& b, int v, VoiceState& voice, Samples& s,
                       const std::array<double, kBlockSize>& clock,
                       const std::array<bool, kBlockSize>& running) {
    const DoubleAttack attack(b.p.VoiceAttack[v - 1], b.p.VoiceAttackDepth[v - 1]);
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        if (!running[j]) {
            s[j] = 0;
            continue;
        }
        if (attack.Ends(clock[j])) {
            for (std::size_t r = j; r < kBlockSize; ++r) s[r] = 0;
            voice.tableBuilt = false;
            voice.additive = false;
            return;
        }
        s[j] = RoundToInt64(static_cast<double>(s[j]) * attack.Gain(clock[j]));
    }
}

// x div S; in 32 bits whenever x fits, which is much faster and gives the same.
inline std::int64_t DivideByVoiceCount(std::int64_t x, std::int64_t s) {
    if (x >= INT32_MIN && x <= INT32_MAX) return static_cast<std::int32_t>(x) / static_cast<std::int32_t>(s);
    return x / s;
}

// The mix of the block divided by S, for every S a build can have: with the
// divisor a constant the division is a multiplication.
template <std::int64_t S>
void DivideMix(Samples& mix) {
    for (auto& x : mix) x = x / S;
}

using MixDivider = void (*)(Samples&);

template <std::size_t... D>
constexpr std::array<MixDivider, sizeof...(D)> MixDividers(std::index_sequence<D...>) {
    return {&DivideMix<static_cast<std::int64_t>(D) + 1>...};
}

constexpr auto kMixDividers = MixDividers(std::make_index_sequence<kMaxVoices>{});

void DivideByVoiceCount(Samples& mix, std::int64_t s) {
    if (s >= 1 && s <= kMaxVoices) {
        kMixDividers[static_cast<std::size_t>(s - 1)](mix);
        return;
    }
    for (auto& x : mix) x = DivideByVoiceCount(x, s);
}

std::int64_t GlobalEnvelopeGain(const SynthBuild& b, int j) {
    return b.global1 == b.global0 ? b.global1 : b.global0 + ((b.global1 - b.global0) * j) / 256;
}

}  // namespace

void FillSineTable(SynthBuild& b) {
    for (int i = 0; i < 256; ++i) {
        b.sineTable[static_cast<std::size_t>(i)] = RoundToInt(std::sin(2.0 * kPi * i / 256.0) * 32700.0);
    }
    b.sinePairs.assign(kMaxHarmonics, SinePairs{});
    for (std::size_t k = 1; k <= kMaxHarmonics; ++k) {
        for (std::size_t h = 0; h < 256; ++h) {
            const auto low = static_cast<std::uint16_t>(b.sineTable[h]);
            const auto high = static_cast<std::uint16_t>(b.sineTable[(h + k) & 255]);
            b.sinePairs[k - 1][h] = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
        }
    }
}

void RenderBlock(SynthBuild& b, bool first) {
    const InstrumentParams& p = b.p;
    std::array<double, kBlockSize> clock{};
    std::array<bool, kBlockSize> running{};
    if (b.anyDoubleAttack) StepDoubleAttackClock(b, clock, running);  // read by double-attack voices only

    Samples direct{};
    Samples smooth{};
    Samples s{};
    alignas(16) Mix32 direct32{};
    alignas(16) Mix32 smooth32{};
    const bool smoothingOn = b.smoothing.On();
    for (int v = 1; v <= b.k.voiceCount; ++v) {
        VoiceState& voice = b.Voice(v);
        if (!voice.tableBuilt && !voice.additive) continue;
        const bool routed = smoothingOn && p.SmoothingParams[102 + v] != 0;
        Samples& bus = routed ? smooth : direct;
        if (voice.tableBuilt && !voice.doubleAttackOn && p.TransformType[v - 1] == 0 &&
            AccumulatePlainVoice(voice, routed ? smooth32 : direct32)) {
            continue;
        }
        if (AccumulateFast(b, v, voice, bus)) continue;
        RenderVoiceSamples(b, v, voice, s);
        if (voice.envelopeOn) ApplyVoiceEnvelope(voice, s);
        if (voice.doubleAttackOn) ApplyDoubleAttack(b, v, voice, s, clock, running);
        for (std::size_t j = 0; j < kBlockSize; ++j) bus[j] += s[j];
    }
    for (std::size_t j = 0; j < kBlockSize; ++j) direct[j] += direct32[j];
    if (smoothingOn) {
        for (int j = 0; j < kBlockSize; ++j) {
            const auto uj = static_cast<std::size_t>(j);
            direct[uj] += b.smoothing.Sample(j, smooth[uj] + smooth32[uj]);
        }
    }
    DivideByVoiceCount(direct, b.voiceDivisor);

    const bool lowPass = smoothingOn && b.smoothing.LowPassKind();
    const bool flangerOn = b.flanger.On();
    const bool delayOn = b.envelopeDelay.On();
    for (int j = 0; j < kBlockSize; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        std::int64_t x = direct[uj];
        if (lowPass) x = x / 16;
        x = ClampSample(x);
        if (b.globalEnvelopeOn) x = (x * GlobalEnvelopeGain(b, j)) / 65536;
        x = TimedTremolo(b, j, x);
        const std::int64_t dry = x;
        if (flangerOn) x = b.flanger.Sample(j, first, x);
        if (delayOn) x = b.envelopeDelay.Sample(j, dry, x, b.flanger.WeightSum());
        b.output[uj] = ClampSample(x);
    }
}
