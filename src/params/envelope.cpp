/*
 * Gives uniform access to point curves that lie at different offsets in the parameter blocks. The
 * factory functions at the end bind an EnvelopeRef to one block and its offsets; the accessors
 * then read and write the block's bytes directly. A reference holds only a pointer, so the
 * parameter set must outlive it, and changes show at once in the set.
 */
#include "params/envelope.h"

#include <algorithm>

#include "params/param_layout.h"

// Point i ends at byte pointBase + 3i + 2, hence the 3 taken off. A 104-byte record with base 2
// has room for (104 - 2 - 3) / 3 = 33 points, so a maximum of 32 decides.
EnvelopeRef::EnvelopeRef(std::uint8_t* block, int blockSize, int countOffset, int loopOffset,
                         int pointBase, int maxPoints)
    : block_(block),
      countOffset_(countOffset),
      loopOffset_(loopOffset),
      pointBase_(pointBase),
      maxPoints_(maxPoints),
      // Bounded by the instance's maximum as well as the block: past the last
      // point lie other fields (the per-voice switches, the resonance cuts), and
      // a count read from a file must not make them points to draw and rewrite.
      capacity_(std::min((blockSize - pointBase - 3) / 3, maxPoints)) {}

void EnvelopeRef::SetLoopPoint(int n) {
    if (loopOffset_ >= 0) block_[loopOffset_] = static_cast<std::uint8_t>(n);
}

int EnvelopeRef::Points() const { return std::clamp(PointCount(), 0, capacity_); }

int EnvelopeRef::Level(int i) const { return Valid(i) ? block_[PointOffset(i)] : 0; }

int EnvelopeRef::Time(int i) const {
    if (!Valid(i)) return 0;
    const int o = PointOffset(i);
    return block_[o + 1] | (block_[o + 2] << 8);
}

// Only the low 8 bits are kept: 256 is stored as 0.
void EnvelopeRef::SetLevel(int i, int level) {
    if (Valid(i)) block_[PointOffset(i)] = static_cast<std::uint8_t>(level);
}

void EnvelopeRef::SetTime(int i, int time) {
    if (!Valid(i)) return;
    const int o = PointOffset(i);
    // Low byte first, as Time() reads it: 300 is stored as 44, 1. Values above 65535 lose their
    // upper bits.
    block_[o + 1] = static_cast<std::uint8_t>(time & 0xFF);
    block_[o + 2] = static_cast<std::uint8_t>((time >> 8) & 0xFF);
}

EnvelopeRef SmoothingEnvelope(InstrumentParams& p) {
    return {p.SmoothingParams, sizeof p.SmoothingParams,
            SmoothingBytes::kPointCount, SmoothingBytes::kLoopPoint, SmoothingBytes::kPointBase, SmoothingBytes::kMaxPoints};
}

EnvelopeRef FlangerEnvelope(InstrumentParams& p) {
    return {p.FlangerParams, sizeof p.FlangerParams,
            FlangerBytes::kPointCount, FlangerBytes::kLoopPoint, FlangerBytes::kPointBase, FlangerBytes::kMaxPoints};
}

EnvelopeRef FilterEnvelope(InstrumentParams& p, int voice) {
    // Voices count from 1 and the index is not checked here, so the caller must pass 1..32.
    return {p.FilterSetups[voice - 1].bytes, sizeof(CurveRecord),
            CurveBytes::kPointCount, CurveBytes::kLoopPoint, CurveBytes::kPointBase, CurveBytes::kMaxPoints};
}

EnvelopeRef TransformEnvelope(InstrumentParams& p, int voice) {
    return {p.Transforms[voice - 1].bytes, sizeof(CurveRecord),
            CurveBytes::kPointCount, CurveBytes::kLoopPoint, CurveBytes::kPointBase, CurveBytes::kMaxPoints};
}

EnvelopeRef BandWidthEnvelope(InstrumentParams& p) {
    return {p.BandWidthParams, sizeof p.BandWidthParams,
            BandWidthBytes::kPointCount, BandWidthBytes::kLoopPoint, BandWidthBytes::kPointBase, BandWidthBytes::kMaxPoints};
}

EnvelopeRef ResonanceEnvelope(InstrumentParams& p) {
    // The -1 marks a curve without a loop point: LoopPoint() then gives 0 and SetLoopPoint() does
    // nothing.
    return {p.ResonanceParams, sizeof p.ResonanceParams,
            ResonanceBytes::kPointCount, -1, ResonanceBytes::kPointBase, ResonanceBytes::kMaxPoints};
}
