#include "synth/block_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "params/param_layout.h"
#include "synth/modulations.h"
#include "synth/rounding.h"
#include "synth/vector_clones.h"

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
                 std::array<std::int32_t, kBlockSize>& sum0, std::int32_t* sum1) {
    if (a0 == a1) {
        // Constant amplitude over the block: every term is one of 256 products.
        std::array<std::int32_t, 256> product;
        for (std::size_t h = 0; h < 256; ++h) product[h] = (sine[h] * a0) / 2048;
        for (std::size_t j = 0; j < kBlockSize; ++j) {
            const auto h0 = static_cast<std::size_t>((index[j] * k + phaseOffset) & 255);
            sum0[j] += product[h0];
            if (sum1 != nullptr) sum1[j] += product[(h0 + static_cast<std::size_t>(k)) & 255];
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
        if (sum1 != nullptr) sum1[j] += (sine[h1] * a) / 2048;
        weighted += a1 - a0;
    }
}

using Index32 = std::array<std::int32_t, kBlockSize>;
using Sums32 = std::array<std::int32_t, kBlockSize>;
using Mix32 = std::array<std::int32_t, kBlockSize>;

// The harmonic sums of a filtered voice added into sum0 (the harmonics' sines
// at index[j]) and sum1 (at index[j] + 1): the harmonics whose amplitudes fit
// 16 bits through the kernels, any other through the general loop.
using Amplitudes = std::array<std::int64_t, kMaxHarmonics>;

// With sum1 null, only sum0.
void AddHarmonicSums(const SynthBuild& b, int v, const Amplitudes& amp0, const Amplitudes& amp1, const Index32& index,
                     Sums32& sum0, Sums32* sum1) {
    const std::int8_t* phases = b.p.Phases[v - 1];
    std::array<HarmonicTerm, kMaxHarmonics> terms;
    int count = 0;
    const bool paired = b.sinePairs.size() >= static_cast<std::size_t>(b.k.harmonicCount);
    for (int k = 1; k <= b.k.harmonicCount; ++k) {
        const auto a0 = static_cast<std::int32_t>(amp0[static_cast<std::size_t>(k - 1)]);
        const auto a1 = static_cast<std::int32_t>(amp1[static_cast<std::size_t>(k - 1)]);
        if (a0 == 0 && a1 == 0) continue;
        if (paired && a0 >= 0 && a0 <= 32767 && a1 >= 0 && a1 <= 32767) {
            terms[static_cast<std::size_t>(count++)] =
                HarmonicTerm{b.sinePairs[static_cast<std::size_t>(k - 1)].data(), k, phases[k - 1], a0, a1 - a0};
            continue;
        }
        AddHarmonic(b.sineTable.data(), index, k, phases[k - 1], a0, a1, sum0, sum1 != nullptr ? sum1->data() : nullptr);
    }
    if (count > 0) {
        b.kernels->additiveVoice(terms.data(), count, index.data(), sum0.data(), sum1 != nullptr ? sum1->data() : nullptr);
    }
}

void AddHarmonicSums(const SynthBuild& b, int v, const VoiceState& voice, const Index32& index, Sums32& sum0,
                     Sums32& sum1) {
    AddHarmonicSums(b, v, voice.amp0, voice.amp1, index, sum0, &sum1);
}

const Index32& EveryIndex() {
    static const Index32 every = [] {
        Index32 i;
        for (std::size_t n = 0; n < 256; ++n) i[n] = static_cast<std::int32_t>(n);
        return i;
    }();
    return every;
}

// The sums as 16-bit words; true when every one fits them.
KAVRILON_VECTOR_CLONES bool NarrowSums(const Sums32& sums, std::array<std::int16_t, 256>& wave) {
    std::int32_t low = 0, high = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        low = std::min(low, sums[i]);
        high = std::max(high, sums[i]);
        wave[i] = static_cast<std::int16_t>(sums[i]);
    }
    return low >= -32768 && high <= 32767;
}

// With A0 = A1 for every harmonic, the sums at sample j are those of the
// index alone: the sum at I is wave[I], the sum at I + 1 is wave[I + 1].
// The wave is made once and kept while the amplitudes stay the same, when
// its sums fit 16 bits; false when they do not.
bool KeptWave(const SynthBuild& b, int v, VoiceState& voice) {
    const bool kept = voice.amp0Version != 0 ? voice.waveVersion == voice.amp0Version
                                             : voice.waveAmplitudes == voice.amp0;
    if (voice.waveReady && kept) return voice.waveFits16;
    alignas(64) Sums32 sum0{};
    AddHarmonicSums(b, v, voice.amp0, voice.amp1, EveryIndex(), sum0, nullptr);
    voice.waveFits16 = NarrowSums(sum0, voice.wave16);
    voice.waveAmplitudes = voice.amp0;
    voice.waveVersion = voice.amp0Version;
    voice.waveReady = true;
    return voice.waveFits16;
}

// The table index I of each of the block's samples: the phase after j steps
// is (phase + j x increment) mod 2^24.
KAVRILON_VECTOR_CLONES void BlockIndices(std::uint32_t phase, std::uint32_t increment, Index32& index) {
    for (std::uint32_t j = 0; j < kBlockSize; ++j) {
        index[j] = static_cast<std::int32_t>(((phase + j * increment) >> 16) & 255);
    }
}

void BlockIndices(const VoiceState& voice, Index32& index) { BlockIndices(voice.phase, voice.increment, index); }

// The harmonic sums of a filtered voice stay below 2^23 in magnitude (what
// the mixing kernels take): each term SineTable[h] x a div 2048 is below
// 16 |a|, and a lies between A0 and A1.
bool SumsFitKernels(const VoiceState& voice) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 19;
    if (voice.amp0Version != 0 && voice.amp1Version != 0) return voice.amp0Total + voice.amp1Total < kLimit;
    std::int64_t total = 0;
    for (std::size_t k = 0; k < kMaxHarmonics; ++k) {
        total += std::max(std::llabs(voice.amp0[k]), std::llabs(voice.amp1[k]));
    }
    return total < kLimit;
}

// A0 = A1 for every harmonic.
bool ConstantAmplitudes(const VoiceState& voice) {
    if (voice.amp0Version != 0 && voice.amp0Version == voice.amp1Version) return true;
    return voice.amp0 == voice.amp1;
}

// Two sets of amplitudes split where they agree: `same` holds the harmonics
// that are the same in both, `apart0` and `apart1` those that differ (as
// they are in each set), each 0 elsewhere; `sounding`: a harmonic that is
// the same in both is not 0; `differ`: how many harmonics differ.
struct AmplitudeSplit {
    Amplitudes same, apart0, apart1;
    bool sounding;
    int differ;
};

// Without branches into a fresh result, so that it goes in vectors.
KAVRILON_VECTOR_CLONES AmplitudeSplit SplitAmplitudes(const Amplitudes& amp0, const Amplitudes& amp1) {
    AmplitudeSplit split;
    std::int64_t sounding = 0;
    std::int64_t differ = 0;
    for (std::size_t k = 0; k < kMaxHarmonics; ++k) {
        const std::int64_t a0 = amp0[k];
        const std::int64_t a1 = amp1[k];
        const std::int64_t same = a0 == a1 ? -1 : 0;  // all ones where they agree
        split.same[k] = a0 & same;
        split.apart0[k] = a0 & ~same;
        split.apart1[k] = a1 & ~same;
        sounding |= a0 & same;
        differ += same + 1;
    }
    split.sounding = sounding != 0;
    split.differ = static_cast<int>(differ);
    return split;
}

// Makes the held sums of voice v's phases and held amplitudes in `kept`,
// from the sums it held: only the harmonics that changed are summed anew.
void MakeHeldSums(const SynthBuild& b, int v, const Amplitudes& held, HeldWave& kept) {
    const std::int8_t* phases = b.p.Phases[v - 1];
    const bool samePhases = kept.known && (phases == kept.phases || std::memcmp(phases, kept.phases, kMaxHarmonics) == 0);
    // The harmonics that changed, at their old amplitudes (out) and their new (in).
    const AmplitudeSplit changed = SplitAmplitudes(kept.amplitudes, held);
    const Amplitudes& out = changed.apart0;
    const Amplitudes& in = changed.apart1;
    alignas(64) Sums32 sums{};
    if (samePhases && changed.differ <= kMaxHarmonics / 4) {
        // The harmonics that changed taken out at their old amplitudes, put in at the new.
        AddHarmonicSums(b, v, out, out, EveryIndex(), sums, nullptr);
        for (std::size_t i = 0; i < 256; ++i) kept.sums[i] -= sums[i];
        AddHarmonicSums(b, v, in, in, EveryIndex(), kept.sums, nullptr);
    } else {
        AddHarmonicSums(b, v, held, held, EveryIndex(), sums, nullptr);
        kept.sums = sums;
    }
    kept.known = true;
    kept.phases = phases;
    kept.amplitudes = held;
    kept.fits = NarrowSums(kept.sums, kept.wave);
}

// The held sums for voice v's phases and held amplitudes: null when they
// do not fit 16 bits (every harmonic is then summed sample by sample).
const std::int16_t* HeldSums(const SynthBuild& b, int v, const Amplitudes& held, HeldWave& kept) {
    const std::int8_t* phases = b.p.Phases[v - 1];
    const bool samePhases = kept.known && (phases == kept.phases || std::memcmp(phases, kept.phases, kMaxHarmonics) == 0);
    if (samePhases && held == kept.amplitudes) return kept.fits ? kept.wave.data() : nullptr;
    if (kept.shares == nullptr) {
        MakeHeldSums(b, v, held, kept);
        return kept.fits ? kept.wave.data() : nullptr;
    }
    BlockShares* shares = kept.shares;
    const std::int64_t block = kept.block;
    const auto same = [&](const SharedHeld& h) {
        return h.wave.amplitudes == held && std::memcmp(h.phases.data(), phases, kMaxHarmonics) == 0;
    };
    const auto make = [&](SharedHeld& h) {
        MakeHeldSums(b, v, held, kept);
        std::memcpy(h.phases.data(), phases, kMaxHarmonics);
        h.wave = kept;
    };
    if (const SharedHeld* made = shares->held.Get(block, same, make)) {
        if (&made->wave != &kept) kept = made->wave;
    } else {
        MakeHeldSums(b, v, held, kept);
    }
    kept.shares = shares;
    kept.block = block;
    kept.phases = phases;
    return kept.fits ? kept.wave.data() : nullptr;
}

// The interpolation sums of a filtered voice whose amplitudes move: the
// harmonics that stay the same over the block read from their sums at every
// index, the others summed sample by sample.
void MovingSums(const SynthBuild& b, int v, const VoiceState& voice, HeldWave& held, Sums32& sum0, Sums32& sum1) {
    // The harmonics that stay the same over the block, and those that move.
    AmplitudeSplit split = SplitAmplitudes(voice.amp0, voice.amp1);
    Amplitudes& moving0 = split.apart0;
    Amplitudes& moving1 = split.apart1;
    const std::int16_t* wave = split.sounding ? HeldSums(b, v, split.same, held) : nullptr;
    if (wave != nullptr) {
        b.kernels->heldSums(wave, voice.phase, voice.increment, sum0.data(), sum1.data());
    } else {
        sum0.fill(0);
        sum1.fill(0);
        moving0 = voice.amp0;
        moving1 = voice.amp1;
    }
    alignas(64) Index32 index;
    BlockIndices(voice, index);
    AddHarmonicSums(b, v, moving0, moving1, index, sum0, &sum1);
}

// A filtered voice added into a 32-bit mix through the kernels (its
// contribution is below 2^23 in magnitude). Returns false when its sums
// could leave the kernels' range; the general path renders it then.
bool AccumulateAdditiveVoice(const SynthBuild& b, int v, VoiceState& voice, HeldWave& held, Mix32& mix) {
    if (!SumsFitKernels(voice)) return false;
    const std::int32_t volume = b.p.VoiceVolume[v - 1];
    alignas(64) Sums32 sum0;
    alignas(64) Sums32 sum1;
    const bool constant = ConstantAmplitudes(voice);
    if (constant && KeptWave(b, v, voice)) {
        b.kernels->waveVoice(voice.wave16.data(), voice.phase, voice.increment, volume, mix.data());
        voice.phase = (voice.phase + static_cast<std::uint32_t>(kBlockSize) * voice.increment) & kPhaseMask;
        return true;
    }
    if (constant) {
        // Sums beyond 16 bits: summed sample by sample.
        alignas(64) Index32 index;
        BlockIndices(voice, index);
        sum0.fill(0);
        sum1.fill(0);
        AddHarmonicSums(b, v, voice, index, sum0, sum1);
    } else {
        MovingSums(b, v, voice, held, sum0, sum1);
    }
    b.kernels->filteredMix(sum0.data(), sum1.data(), voice.phase, voice.increment, volume, mix.data());
    voice.phase = (voice.phase + static_cast<std::uint32_t>(kBlockSize) * voice.increment) & kPhaseMask;
    return true;
}

// A filtered voice, harmonic by harmonic on the sine table, into 64-bit
// samples: through the kernels when its sums fit them, else sample by sample.
void RenderAdditiveVoice(const SynthBuild& b, int v, VoiceState& voice, HeldWave& held, Samples& s) {
    alignas(64) Mix32 kernelSamples{};
    if (AccumulateAdditiveVoice(b, v, voice, held, kernelSamples)) {
        for (std::size_t j = 0; j < kBlockSize; ++j) s[j] = kernelSamples[j];
        return;
    }
    alignas(64) Index32 index{};
    Index32 weight{};
    std::uint32_t phase = voice.phase;
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        index[j] = static_cast<std::int32_t>(phase >> 16);
        weight[j] = static_cast<std::int32_t>((phase >> 8) & 255);
        phase = (phase + voice.increment) & kPhaseMask;
    }
    voice.phase = phase;

    alignas(64) Sums32 sum0{};
    alignas(64) Sums32 sum1{};
    AddHarmonicSums(b, v, voice, index, sum0, sum1);
    const std::int64_t volume = b.p.VoiceVolume[v - 1];
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        const std::int64_t w = weight[j];
        const std::int64_t mixed = (std::int64_t{sum1[j]} * w + std::int64_t{sum0[j]} * (256 - w)) / 256;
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

bool GainInRange(std::int64_t e) { return e >= 0 && e <= 65535; }

// The voice's envelope gains at the block's ends are 0..65535, and so is
// every gain of the ramp between them.
bool EnvelopeInRange(const VoiceState& voice) { return GainInRange(voice.envelope0) && GainInRange(voice.envelope1); }

// The gains of the last envelope ramp made in a block, which the voices
// with the same gains share.
struct SharedRamp {
    bool known = false;
    std::int64_t e0 = 0, e1 = 0;
    BlockGains gains;

    const std::int32_t* For(std::int64_t g0, std::int64_t g1) {
        if (!known || g0 != e0 || g1 != e1) {
            RampGains(static_cast<std::int32_t>(g0), static_cast<std::int32_t>(g1), gains);
            known = true;
            e0 = g0;
            e1 = g1;
        }
        return gains.data();
    }
};

// A plain table voice (no transform, no double attack) into the 32-bit mix
// through the kernels. Returns false when the voice needs the general path
// (an envelope gain outside 0..65535).
bool AccumulatePlainVoice(const SynthBuild& b, VoiceState& voice, SharedRamp& ramp, Mix32& mix) {
    if (voice.envelopeOn && !EnvelopeInRange(voice)) return false;
    if (voice.wrapped == nullptr) {
        voice.wrappedCarrier = WrapTable(voice.carrier.data());
        voice.wrapped = voice.wrappedCarrier.data();
    }
    const std::int32_t* gains = voice.envelopeOn ? ramp.For(voice.envelope0, voice.envelope1) : nullptr;
    b.kernels->plainVoiceWrapped(voice.wrapped, voice.phase, voice.increment, voice.envelopeOn,
                                 static_cast<std::int32_t>(voice.envelope0),
                                 static_cast<std::int32_t>(voice.envelope1), gains, mix.data());
    voice.phase = (voice.phase + static_cast<std::uint32_t>(kBlockSize) * voice.increment) & kPhaseMask;
    return true;
}

// A filtered voice without double attack into the 32-bit mix through the
// kernels, with its envelope when it has one: the kernels' block of the voice
// (below 2^23 in magnitude) times each gain of 0..65535 div 65536, no larger,
// so the mix holds the same range as without the envelope. Returns false when
// the voice needs the general path (sums beyond the kernels' range, or a gain
// outside 0..65535).
bool AccumulateFilteredVoice(const SynthBuild& b, int v, VoiceState& voice, HeldWave& held, SharedRamp& ramp,
                             Mix32& mix) {
    if (!voice.envelopeOn) return AccumulateAdditiveVoice(b, v, voice, held, mix);
    if (!EnvelopeInRange(voice)) return false;
    alignas(64) Mix32 x{};
    if (!AccumulateAdditiveVoice(b, v, voice, held, x)) return false;
    b.kernels->envelopedBlock(x.data(), ramp.For(voice.envelope0, voice.envelope1), mix.data());
    return true;
}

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

void RenderVoiceSamples(const SynthBuild& b, int v, VoiceState& voice, HeldWave& held, Samples& s) {
    if (voice.additive) {
        RenderAdditiveVoice(b, v, voice, held, s);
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
KAVRILON_VECTOR_CLONES void DivideMix(Samples& mix) {
    for (auto& x : mix) x = x / S;
}

using MixDivider = void (*)(Samples&);

template <std::size_t... D>
constexpr std::array<MixDivider, sizeof...(D)> MixDividers(std::index_sequence<D...>) {
    return {&DivideMix<static_cast<std::int64_t>(D) + 1>...};
}

constexpr auto kMixDividers = MixDividers(std::make_index_sequence<kMaxVoices>{});

// Sums in 64 bits of one part's 32-bit and 64-bit buses.
KAVRILON_VECTOR_CLONES void AddBus(const Mix32& narrow, const Samples* wide, bool first, Samples& sum) {
    if (first) {
        for (std::size_t j = 0; j < kBlockSize; ++j) sum[j] = narrow[j];
    } else {
        for (std::size_t j = 0; j < kBlockSize; ++j) sum[j] += narrow[j];
    }
    if (wide == nullptr) return;
    for (std::size_t j = 0; j < kBlockSize; ++j) sum[j] += (*wide)[j];
}

// The gain at sample j of a ramp from g0 to g1 over the block.
inline std::int64_t RampGainAt(std::int64_t g0, std::int64_t g1, std::int64_t j) {
    return g1 == g0 ? g1 : g0 + ((g1 - g0) * j) / 256;
}

// The block's output when only the clamps and the global envelope act (its
// gain ramping from g0 to g1 when `envelope`).
KAVRILON_VECTOR_CLONES void ClampedOutput(const Samples& mix, bool envelope, std::int64_t g0, std::int64_t g1,
                                          std::array<std::int32_t, kBlockSize>& out) {
    if (!envelope) {
        for (std::size_t j = 0; j < kBlockSize; ++j) out[j] = ClampSample(mix[j]);
        return;
    }
    for (std::size_t j = 0; j < kBlockSize; ++j) {
        out[j] = ClampSample((ClampSample(mix[j]) * RampGainAt(g0, g1, static_cast<std::int64_t>(j))) / 65536);
    }
}

void DivideByVoiceCount(Samples& mix, std::int64_t s) {
    if (s >= 1 && s <= kMaxVoices) {
        kMixDividers[static_cast<std::size_t>(s - 1)](mix);
        return;
    }
    for (auto& x : mix) x = DivideByVoiceCount(x, s);
}

std::int64_t GlobalEnvelopeGain(const SynthBuild& b, int j) {
    return RampGainAt(b.global0, b.global1, j);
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

void MixVoices(SynthBuild& b, VoiceSpan span, const AttackClock& clock, HeldWave& held, VoiceBuses& buses) {
    const InstrumentParams& p = b.p;
    Samples s;
    const bool smoothingOn = b.smoothing.On();
    buses.wide = false;
    buses.direct32.fill(0);
    if (smoothingOn) buses.smooth32.fill(0);
    SharedRamp ramp;
    for (int v = span.first; v <= span.last; ++v) {
        VoiceState& voice = b.Voice(v);
        if (!voice.tableBuilt && !voice.additive) continue;
        const bool routed = smoothingOn && p.SmoothingParams[SmoothingBytes::VoiceFlag(v)] != 0;
        Mix32& mix = routed ? buses.smooth32 : buses.direct32;
        if (voice.tableBuilt && !voice.doubleAttackOn && p.TransformType[v - 1] == 0 &&
            AccumulatePlainVoice(b, voice, ramp, mix)) {
            continue;
        }
        if (voice.additive && !voice.doubleAttackOn && AccumulateFilteredVoice(b, v, voice, held, ramp, mix)) {
            continue;
        }
        if (!buses.wide) {
            buses.direct.fill(0);
            buses.smooth.fill(0);
            buses.wide = true;
        }
        Samples& bus = routed ? buses.smooth : buses.direct;
        if (AccumulateFast(b, v, voice, bus)) continue;
        RenderVoiceSamples(b, v, voice, held, s);
        if (voice.envelopeOn) ApplyVoiceEnvelope(voice, s);
        if (voice.doubleAttackOn) ApplyDoubleAttack(b, v, voice, s, clock.tau, clock.running);
        for (std::size_t j = 0; j < kBlockSize; ++j) bus[j] += s[j];
    }
}

void AddVoiceBuses(const VoiceBuses& buses, bool smoothing, bool first, BlockSums& sums) {
    AddBus(buses.direct32, buses.wide ? &buses.direct : nullptr, first, sums.direct);
    // Without the smoothing no voice is routed: the bus is all 0.
    if (smoothing) AddBus(buses.smooth32, buses.wide ? &buses.smooth : nullptr, first, sums.smooth);
}

void FinishBlock(SynthBuild& b, BlockSums& buses, bool first) {
    const InstrumentParams& p = b.p;
    Samples& direct = buses.direct;
    const bool smoothingOn = b.smoothing.On();
    if (smoothingOn) b.smoothing.AddBlock(buses.smooth.data(), direct.data());
    DivideByVoiceCount(direct, b.voiceDivisor);

    const bool lowPass = smoothingOn && b.smoothing.LowPassKind();
    const bool flangerOn = b.flanger.On();
    const bool delayOn = b.envelopeDelay.On();
    const bool timedTremolo = TimedTremoloOn(p);
    if (!lowPass && !flangerOn && !delayOn && !(timedTremolo && b.timedTremoloRunning)) {
        ClampedOutput(direct, b.globalEnvelopeOn, b.global0, b.global1, b.output);
        return;
    }
    Samples& dry = buses.smooth;  // the mix before the flanger and delay (the bus is used up)
    for (int j = 0; j < kBlockSize; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        std::int64_t x = direct[uj];
        if (lowPass) x = x / 16;
        x = ClampSample(x);
        if (b.globalEnvelopeOn) x = (x * GlobalEnvelopeGain(b, j)) / 65536;
        if (timedTremolo && b.timedTremoloRunning) x = TimedTremolo(b, j, x);
        dry[uj] = x;
    }
    Samples flangerOut;
    Samples& flanged = flangerOn ? flangerOut : dry;
    if (flangerOn) b.flanger.Block(first, dry, flanged);
    for (int j = 0; j < kBlockSize; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        std::int64_t x = flanged[uj];
        if (delayOn) x = b.envelopeDelay.Sample(j, dry[uj], x, b.flanger.WeightSum());
        b.output[uj] = ClampSample(x);
    }
}

KAVRILON_VECTOR_CLONES void OutputSamples16(const std::array<std::int32_t, kBlockSize>& y, bool first,
                                            std::int16_t* out, std::int64_t& peak) {
    std::int64_t top = peak;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        const std::int64_t s = y[i];
        out[i] = static_cast<std::int16_t>(s);
        top = std::max(top, s < 0 ? -s : s);
    }
    if (first) {
        for (std::size_t i = 0; i < 48; ++i) {
            out[i] = static_cast<std::int16_t>((std::int64_t{y[i]} * static_cast<std::int64_t>(i)) / 48);
        }
    }
    peak = top;
}

void StepAttackClock(SynthBuild& b, AttackClock& clock) {
    // Read by double-attack voices only.
    if (b.anyDoubleAttack) StepDoubleAttackClock(b, clock.tau, clock.running);
}

void RenderBlock(SynthBuild& b, bool first) {
    AttackClock clock;
    StepAttackClock(b, clock);
    VoiceBuses buses;
    MixVoices(b, b.AllVoices(), clock, b.heldWave, buses);
    BlockSums sums;
    AddVoiceBuses(buses, b.smoothing.On(), true, sums);
    FinishBlock(b, sums, first);
}
