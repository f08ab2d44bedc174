// The kernels written once for any vector of 32-bit lanes with a hardware
// gather (AVX2: 8 lanes, AVX-512: 16), and those that need neither gather nor
// 32-bit multiply for SSE2 (4 lanes) too. `Isa` wraps the instruction set's
// intrinsics; each instruction set's file defines its own Isa in an unnamed
// namespace, so everything here is instantiated privately in that file,
// compiled for that instruction set. Only templates belong in this header.
#pragma once

#include <cstdint>

#include "synth/render_kernels.h"

namespace wide_kernels {

// x div 2^n, truncating toward zero.
template <class Isa, int n>
inline typename Isa::V DivideByPowerOfTwo(typename Isa::V x) {
    const auto bias = Isa::And(Isa::template ShiftRightArithmetic<31>(x), Isa::Set(static_cast<std::int32_t>((1u << n) - 1)));
    return Isa::template ShiftRightArithmetic<n>(Isa::Add(x, bias));
}

// The phases of a block's first kLanes samples, one to a lane.
template <class Isa>
inline typename Isa::V LanePhases(std::uint32_t phase, std::uint32_t increment) {
    return Isa::Add(Isa::Set(static_cast<std::int32_t>(phase)),
                    Isa::Multiply(Isa::Lanes(), Isa::Set(static_cast<std::int32_t>(increment))));
}

// A plain voice; read(ph, j) gives the table pairs (T[I], T[I + 1]) of the
// samples j.. at the phases ph.
template <class Isa, class Read>
void PlainVoice(const Read& read, std::uint32_t phase, std::uint32_t increment, bool envelope, std::int32_t e0,
                std::int32_t e1, std::int32_t* mix) {
    using V = typename Isa::V;
    constexpr int kLanes = Isa::kLanes;
    const V lanes = Isa::Lanes();
    V ph = LanePhases<Isa>(phase, increment);
    const V step = Isa::Set(static_cast<std::int32_t>(increment * kLanes));
    const V byte = Isa::Set(255);
    const V full = Isa::Set(256);
    // (e1 - e0) x j, stepped; the gain is e0 + that div 256.
    const std::int32_t span = e1 - e0;
    V ramp = Isa::Multiply(lanes, Isa::Set(span));
    const V rampStep = Isa::Set(span * kLanes);
    const V base = Isa::Set(e0);
    for (int j = 0; j < 256; j += kLanes) {
        const V w = Isa::And(Isa::template ShiftRightLogical<8>(ph), byte);
        const V weights = Isa::Or(Isa::Subtract(full, w), Isa::template ShiftLeft<16>(w));
        const V pairs = read(ph, j);
        V x = DivideByPowerOfTwo<Isa, 8>(Isa::MultiplyAddPairs(pairs, weights));
        if (envelope) {
            const V e = Isa::Add(base, DivideByPowerOfTwo<Isa, 8>(ramp));
            x = DivideByPowerOfTwo<Isa, 16>(Isa::Multiply(x, e));  // |x| < 2^15, e < 2^16: fits
            ramp = Isa::Add(ramp, rampStep);
        }
        Isa::Store(mix + j, Isa::Add(Isa::Load(mix + j), x));
        ph = Isa::Add(ph, step);
    }
}

// (x x volume) div 128, truncating toward zero (|x| < 2^23, |volume| <= 128).
template <class Isa>
inline typename Isa::V ScaleByVolume(typename Isa::V x, typename Isa::V volume) {
    return DivideByPowerOfTwo<Isa, 7>(Isa::Multiply(x, volume));
}

// A filtered voice's kept wave, read as a plain voice's table and scaled by
// the voice's volume; read(ph, j) as for PlainVoice.
template <class Isa, class Read>
void WaveVoice(const Read& read, std::uint32_t phase, std::uint32_t increment, std::int32_t volume, std::int32_t* mix) {
    using V = typename Isa::V;
    constexpr int kLanes = Isa::kLanes;
    V ph = LanePhases<Isa>(phase, increment);
    const V step = Isa::Set(static_cast<std::int32_t>(increment * kLanes));
    const V byte = Isa::Set(255);
    const V full = Isa::Set(256);
    const V scale = Isa::Set(volume);
    for (int j = 0; j < 256; j += kLanes) {
        const V w = Isa::And(Isa::template ShiftRightLogical<8>(ph), byte);
        const V weights = Isa::Or(Isa::Subtract(full, w), Isa::template ShiftLeft<16>(w));
        const V x = DivideByPowerOfTwo<Isa, 8>(Isa::MultiplyAddPairs(read(ph, j), weights));
        Isa::Store(mix + j, Isa::Add(Isa::Load(mix + j), ScaleByVolume<Isa>(x, scale)));
        ph = Isa::Add(ph, step);
    }
}

// A filtered voice from its interpolation sums into the mix.
template <class Isa>
void FilteredMix(const std::int32_t* sum0, const std::int32_t* sum1, std::uint32_t phase, std::uint32_t increment,
                 std::int32_t volume, std::int32_t* mix) {
    using V = typename Isa::V;
    constexpr int kLanes = Isa::kLanes;
    V ph = LanePhases<Isa>(phase, increment);
    const V step = Isa::Set(static_cast<std::int32_t>(increment * kLanes));
    const V byte = Isa::Set(255);
    const V full = Isa::Set(256);
    const V scale = Isa::Set(volume);
    for (int j = 0; j < 256; j += kLanes) {
        const V w = Isa::And(Isa::template ShiftRightLogical<8>(ph), byte);
        // |sum| < 2^23: both products and their sum fit 32 bits.
        const V x = Isa::Add(Isa::Multiply(Isa::Load(sum1 + j), w), Isa::Multiply(Isa::Load(sum0 + j), Isa::Subtract(full, w)));
        const V mixed = DivideByPowerOfTwo<Isa, 8>(x);
        Isa::Store(mix + j, Isa::Add(Isa::Load(mix + j), ScaleByVolume<Isa>(mixed, scale)));
        ph = Isa::Add(ph, step);
    }
}

// (|x| x e) div 65536 in each lane, for |x| < 2^31 and e of 0..65535, by
// 16-bit multiplies. With |x| = 65536 xh + xl (xh < 2^15, xl < 2^16), the
// quotient is xh e + (xl e) div 65536, 65536 xh e being a multiple of 65536.
// The unsigned high products of |x|'s halves by (e, e) give (xl e) div 65536
// in the low half of the lane and (xh e) div 65536 in the high half; the low
// product of (xh, 0) by (e, e) adds (xh e) mod 65536. Each part and the sum
// lie below |x| (e < 65536), so no 32-bit add overflows.
template <class Isa>
inline typename Isa::V ScaleMagnitudeByGain(typename Isa::V magnitude, typename Isa::V gain) {
    const auto gains = Isa::Or(gain, Isa::template ShiftLeft<16>(gain));
    return Isa::Add(Isa::MultiplyHighUnsigned16(magnitude, gains),
                    Isa::MultiplyLow16(Isa::template ShiftRightLogical<16>(magnitude), gains));
}

// A voice's block through its envelope's gains into the mix: the quotient of
// the magnitude, given x's sign, is the division truncated toward zero.
template <class Isa>
void EnvelopedBlock(const std::int32_t* x, const std::int32_t* gains, std::int32_t* mix) {
    using V = typename Isa::V;
    for (int j = 0; j < 256; j += Isa::kLanes) {
        const V v = Isa::Load(x + j);
        const V sign = Isa::template ShiftRightArithmetic<31>(v);  // all ones where x < 0
        const V magnitude = Isa::Subtract(Isa::Xor(v, sign), sign);
        const V scaled = ScaleMagnitudeByGain<Isa>(magnitude, Isa::Load(gains + j));
        Isa::Store(mix + j, Isa::Add(Isa::Load(mix + j), Isa::Subtract(Isa::Xor(scaled, sign), sign)));
    }
}

// The reader of the table pairs through a gather: (T[I], T[I + 1]) is the
// 32-bit word at byte offset 2 I of the table with T[0] repeated at 256.
template <class Isa>
class GatheredPairs {
public:
    explicit GatheredPairs(const std::int16_t* wrapped) : wrapped_(wrapped) {}
    typename Isa::V operator()(typename Isa::V ph, int) const {
        return Isa::GatherPairs(wrapped_, Isa::And(Isa::template ShiftRightLogical<16>(ph), Isa::Set(255)));
    }

private:
    const std::int16_t* wrapped_;
};

// A copy of a 256-entry table with T[0] repeated at 256, for GatheredPairs.
struct RepeatedFirst {
    explicit RepeatedFirst(const std::int16_t* table) {
        for (int i = 0; i < 256; ++i) entries[i] = table[i];
        entries[256] = table[0];
        entries[257] = 0;
    }
    std::int16_t entries[258];
};

// Two vectors of samples at a time through every harmonic, the sums held in
// registers until the harmonics are done.
template <class Isa, bool kBoth>
void AdditiveSums(const HarmonicTerm* terms, int count, const std::int32_t* index, std::int32_t* sum0,
                  std::int32_t* sum1) {
    using V = typename Isa::V;
    constexpr int kLanes = Isa::kLanes;
    const V byte = Isa::Set(255);
    for (int j = 0; j < 256; j += 2 * kLanes) {
        const V i0 = Isa::Load(index + j);
        const V i1 = Isa::Load(index + j + kLanes);
        const V j0 = Isa::Add(Isa::Lanes(), Isa::Set(j));
        const V j1 = Isa::Add(j0, Isa::Set(kLanes));
        V low0 = Isa::Zero(), low1 = Isa::Zero(), high0 = Isa::Zero(), high1 = Isa::Zero();
        for (int t = 0; t < count; ++t) {
            const HarmonicTerm& h = terms[t];
            const V k = Isa::Set(h.k);
            const V p = Isa::Set(h.phase);
            const V pairs0 = Isa::GatherWords(h.pairs, Isa::And(Isa::Add(Isa::Multiply(i0, k), p), byte));
            const V pairs1 = Isa::GatherWords(h.pairs, Isa::And(Isa::Add(Isa::Multiply(i1, k), p), byte));
            V a0, a1;
            if (h.step == 0) {
                a0 = a1 = Isa::Set(h.a0);
            } else {
                // (j x A1 + (256 - j) x A0) div 256 = (256 A0 + j (A1 - A0)) >> 8; never negative.
                const V base = Isa::Set(256 * h.a0);
                const V step = Isa::Set(h.step);
                a0 = Isa::template ShiftRightArithmetic<8>(Isa::Add(base, Isa::Multiply(j0, step)));
                a1 = Isa::template ShiftRightArithmetic<8>(Isa::Add(base, Isa::Multiply(j1, step)));
            }
            // The pair times (a, 0) is SineTable[h0] x a, times (0, a) SineTable[h1] x a.
            low0 = Isa::Add(low0, DivideByPowerOfTwo<Isa, 11>(Isa::MultiplyAddPairs(pairs0, a0)));
            low1 = Isa::Add(low1, DivideByPowerOfTwo<Isa, 11>(Isa::MultiplyAddPairs(pairs1, a1)));
            if constexpr (kBoth) {
                high0 = Isa::Add(high0, DivideByPowerOfTwo<Isa, 11>(Isa::MultiplyAddPairs(pairs0, Isa::template ShiftLeft<16>(a0))));
                high1 = Isa::Add(high1, DivideByPowerOfTwo<Isa, 11>(Isa::MultiplyAddPairs(pairs1, Isa::template ShiftLeft<16>(a1))));
            }
        }
        Isa::Store(sum0 + j, Isa::Add(Isa::Load(sum0 + j), low0));
        Isa::Store(sum0 + j + kLanes, Isa::Add(Isa::Load(sum0 + j + kLanes), low1));
        if constexpr (kBoth) {
            Isa::Store(sum1 + j, Isa::Add(Isa::Load(sum1 + j), high0));
            Isa::Store(sum1 + j + kLanes, Isa::Add(Isa::Load(sum1 + j + kLanes), high1));
        }
    }
}

template <class Isa>
void AdditiveVoice(const HarmonicTerm* terms, int count, const std::int32_t* index, std::int32_t* sum0,
                   std::int32_t* sum1) {
    if (sum1 != nullptr) {
        AdditiveSums<Isa, true>(terms, count, index, sum0, sum1);
    } else {
        AdditiveSums<Isa, false>(terms, count, index, sum0, sum1);
    }
}

}  // namespace wide_kernels
