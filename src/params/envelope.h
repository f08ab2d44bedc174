// A point curve stored inside a parameter block: a point count, an optional
// loop point, and points of a Level byte and a 16-bit Time step.
//
// The curves live at different offsets in different blocks; an EnvelopeRef
// names one of them. Point i (1-based) occupies 3 bytes at pointBase + 3i.
// Every access is bounded by the block: a PointCount read from a file may be
// anything, so Points() gives the count that can safely be indexed.
#pragma once

#include <cstdint>

#include "params/instrument_params.h"

class EnvelopeRef {
public:
    EnvelopeRef(std::uint8_t* block, int blockSize, int countOffset, int loopOffset,
                int pointBase, int maxPoints);

    // The stored bytes, as they are.
    int PointCount() const { return block_[countOffset_]; }
    int LoopPoint() const { return loopOffset_ < 0 ? 0 : block_[loopOffset_]; }
    void SetPointCount(int n) { block_[countOffset_] = static_cast<std::uint8_t>(n); }
    void SetLoopPoint(int n);
    bool HasLoop() const { return loopOffset_ >= 0; }

    // The instance's maximum number of points (32, 24 for band width, 16 for resonance).
    int MaxPoints() const { return maxPoints_; }
    // How many points the curve may hold: MaxPoints(), or fewer when the block
    // has no room for them.
    int Capacity() const { return capacity_; }
    // PointCount clamped to 0..Capacity(): the count that may be indexed.
    int Points() const;

    // Level and Time of point i; i outside 1..Capacity() reads 0 and writes nothing.
    int Level(int i) const;
    int Time(int i) const;
    void SetLevel(int i, int level);
    void SetTime(int i, int time);

private:
    int PointOffset(int i) const { return pointBase_ + 3 * i; }
    bool Valid(int i) const { return i >= 1 && i <= capacity_; }

    std::uint8_t* block_;
    int countOffset_;
    int loopOffset_;
    int pointBase_;
    int maxPoints_;
    int capacity_;
};

// The six curves of the program.
EnvelopeRef SmoothingEnvelope(InstrumentParams& p);
EnvelopeRef FlangerEnvelope(InstrumentParams& p);
EnvelopeRef FilterEnvelope(InstrumentParams& p, int voice);
EnvelopeRef TransformEnvelope(InstrumentParams& p, int voice);
EnvelopeRef BandWidthEnvelope(InstrumentParams& p);
EnvelopeRef ResonanceEnvelope(InstrumentParams& p);

// Read-only access for code that holds a const parameter set (the engine).
// The reference must not be written through.
inline EnvelopeRef SmoothingEnvelope(const InstrumentParams& p) {
    return SmoothingEnvelope(const_cast<InstrumentParams&>(p));
}
inline EnvelopeRef FlangerEnvelope(const InstrumentParams& p) {
    return FlangerEnvelope(const_cast<InstrumentParams&>(p));
}
inline EnvelopeRef FilterEnvelope(const InstrumentParams& p, int voice) {
    return FilterEnvelope(const_cast<InstrumentParams&>(p), voice);
}
inline EnvelopeRef TransformEnvelope(const InstrumentParams& p, int voice) {
    return TransformEnvelope(const_cast<InstrumentParams&>(p), voice);
}
inline EnvelopeRef BandWidthEnvelope(const InstrumentParams& p) {
    return BandWidthEnvelope(const_cast<InstrumentParams&>(p));
}
inline EnvelopeRef ResonanceEnvelope(const InstrumentParams& p) {
    return ResonanceEnvelope(const_cast<InstrumentParams&>(p));
}
