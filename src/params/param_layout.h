// The bytes inside the parameter set's blocks, each position named once: the
// four global-effect blocks (resonance, smoothing/LPF, flanger, band width),
// the per-voice records (filter, tremolo, vibrato, glissando), the global
// modulations, "Rel. to:" and the 104-byte curve records. The engine, the
// screens and the tests index the blocks through these names only.
//
// Voices v, flanger units u, harmonics s and curve points i count from 1, as
// the screens number them. A curve point is a Level byte followed by a 16-bit
// little-endian Time word (Time(i) is its low byte).
#pragma once

#include <cstddef>

#include "params/instrument_params.h"

namespace ResonanceBytes {
inline constexpr int kOn = 0;
inline constexpr int kSpare = 1;       // 1 by default, read by nothing
inline constexpr int kPointCount = 2;  // of the resonance curve, which has no loop point
inline constexpr int kIntensity = 3;   // "Res. int." 0..255
inline constexpr int kPointBase = 1;   // point i (1..16) at kPointBase + 3i
inline constexpr int kMaxPoints = 16;
inline constexpr int kVoiceFlags = 52;      // voices 1..32 use the resonance
inline constexpr int kHarmonicDepths = 84;  // the depths of harmonics 1..64
inline constexpr int kDepthAbove64 = 148;   // the ">64" column; the engine reads harmonic 64's depth instead
inline constexpr int kDepthColumns = 65;    // harmonics 1..64 and the ">64" column
constexpr int VoiceFlag(int v) { return kVoiceFlags + v - 1; }
constexpr int HarmonicDepth(int s) { return kHarmonicDepths + s - 1; }
constexpr int Level(int i) { return kPointBase + 3 * i; }
constexpr int Time(int i) { return kPointBase + 3 * i + 1; }
}  // namespace ResonanceBytes

namespace SmoothingBytes {
inline constexpr int kOn = 0;
inline constexpr int kMaximize = 1;    // level compensation of the smoothing kind
inline constexpr int kKind = 2;        // 1 the low-pass filter, anything else smoothing
inline constexpr int kPointCount = 3;  // of the smoothing curve
inline constexpr int kLoopPoint = 4;
inline constexpr int kMaxFrequency = 5;  // "LPF Maxf.", the low-pass top as a fraction byte / 256
inline constexpr int kResonance = 6;     // "LPF Res.", Q = (byte + 1) / 25.6
inline constexpr int kPointBase = 4;     // point i (1..32) at kPointBase + 3i
inline constexpr int kMaxPoints = 32;
inline constexpr int kVoiceFlags = 103;  // voices 1..32 are routed to the effect
inline constexpr int kLowPass = 1;       // the value of kKind that selects the low-pass filter
constexpr int VoiceFlag(int v) { return kVoiceFlags + v - 1; }
constexpr int Level(int i) { return kPointBase + 3 * i; }
constexpr int Time(int i) { return kPointBase + 3 * i + 1; }
}  // namespace SmoothingBytes

// Signed bytes: kOriginalDepth, the unit depths and phases, kEnvelopeDepth, kFeedback.
namespace FlangerBytes {
inline constexpr int kUnits = 8;
inline constexpr int kOn = 0;
inline constexpr int kSineWave = 1;       // the units' modulation: non-zero sine, 0 triangle
inline constexpr int kOriginalDepth = 2;  // the gain of the undelayed signal
inline constexpr int kUnitDepths = 3;     // units 1..8: gain, 0 leaves the unit off
inline constexpr int kDelays1 = 11;       // units 1..8: "Delay 1"
inline constexpr int kDelays2 = 19;       // units 1..8: "Delay 2"
inline constexpr int kRates = 27;         // units 1..8: modulation at (byte + 1) / 128 Hz
inline constexpr int kPhases = 35;        // units 1..8: start phase byte x pi / 256
inline constexpr int kVoiceFlags = 43;    // voices 1..32 use the flanger (marks only, not heard)
inline constexpr int kPointCount = 75;    // of the delay envelope
inline constexpr int kLoopPoint = 76;
inline constexpr int kEnvelopeDepth = 77;  // "Env. depth", the envelope delay's gain
inline constexpr int kPointBase = 78;      // point i (1..32) at kPointBase + 3i
inline constexpr int kMaxPoints = 32;
inline constexpr int kKind = 180;  // 0 "Flange", anything else "Chorus"
inline constexpr int kFeedback = 181;
constexpr int UnitDepth(int u) { return kUnitDepths + u - 1; }
constexpr int Delay1(int u) { return kDelays1 + u - 1; }
constexpr int Delay2(int u) { return kDelays2 + u - 1; }
constexpr int Rate(int u) { return kRates + u - 1; }
constexpr int Phase(int u) { return kPhases + u - 1; }
constexpr int VoiceFlag(int v) { return kVoiceFlags + v - 1; }
constexpr int Level(int i) { return kPointBase + 3 * i; }
constexpr int Time(int i) { return kPointBase + 3 * i + 1; }
}  // namespace FlangerBytes

namespace BandWidthBytes {
inline constexpr int kOn = 0;
inline constexpr int kPointCount = 1;  // of the band width curve
inline constexpr int kLoopPoint = 2;
inline constexpr int kPointBase = 0;  // point i (1..24) at 3i
inline constexpr int kMaxPoints = 24;
inline constexpr int kVoiceFlags = 75;  // the effect applies to voices 1..32
constexpr int VoiceFlag(int v) { return kVoiceFlags + v - 1; }
constexpr int Level(int i) { return kPointBase + 3 * i; }
constexpr int Time(int i) { return kPointBase + 3 * i + 1; }
}  // namespace BandWidthBytes

// A curve record of FilterSetups and Transforms: room for points 1..33, of
// which at most 32 are used.
namespace CurveBytes {
inline constexpr int kPointCount = 0;
inline constexpr int kLoopPoint = 1;
inline constexpr int kPointBase = 2;  // point i at kPointBase + 3i
inline constexpr int kMaxPoints = 32;
constexpr int Level(int i) { return kPointBase + 3 * i; }
constexpr int Time(int i) { return kPointBase + 3 * i + 1; }
}  // namespace CurveBytes

// A voice's VoiceFilter record. The filter's two frequencies move along the
// filter curve from their value at level 0 to their value at level 255.
namespace FilterBytes {
inline constexpr int kShape = 0;  // 0 no filter, 1..8 the filter shapes
inline constexpr int kFirstFrom = 1;
inline constexpr int kFirstTo = 2;
inline constexpr int kStrength = 3;
inline constexpr int kSecondFrom = 4;
inline constexpr int kSecondTo = 5;
inline constexpr int kNoMaximize = 6;  // the filter setup's "Maximize": 0 on (1 by default); the sound does not read it
}  // namespace FilterBytes

// VoiceTremolo and GlobalTremolo: the third byte is the voice's phase flag
// (non-zero starts at pi) and the global tremolo's duration.
namespace TremoloBytes {
inline constexpr int kRate = 0;
inline constexpr int kDepth = 1;
inline constexpr int kPhase = 2;
inline constexpr int kDuration = 2;
}  // namespace TremoloBytes

// VoiceVibrato and GlobalVibrato: the third byte is the voice's start phase
// (signed) and the global vibrato's delay.
namespace VibratoBytes {
inline constexpr int kRate = 0;
inline constexpr int kDepth = 1;
inline constexpr int kPhase = 2;
inline constexpr int kDelay = 2;
}  // namespace VibratoBytes

// VoiceGlissando and GlobalGlissando.
namespace GlissandoBytes {
inline constexpr int kAmount = 0;  // signed
inline constexpr int kDuration = 1;
}  // namespace GlissandoBytes

namespace RelativeToBytes {
inline constexpr int kOn = 0;
inline constexpr int kNote = 1;  // the reference note's number
}  // namespace RelativeToBytes

// Every named range lies inside its block.
static_assert(ResonanceBytes::VoiceFlag(kMaxVoices) < ResonanceBytes::kHarmonicDepths);
static_assert(ResonanceBytes::kDepthAbove64 + 1 == sizeof InstrumentParams::ResonanceParams);
static_assert(ResonanceBytes::Time(ResonanceBytes::kMaxPoints) + 1 < ResonanceBytes::kVoiceFlags);
static_assert(SmoothingBytes::Time(SmoothingBytes::kMaxPoints) + 1 < SmoothingBytes::kVoiceFlags);
static_assert(SmoothingBytes::VoiceFlag(kMaxVoices) + 1 == sizeof InstrumentParams::SmoothingParams);
static_assert(FlangerBytes::Phase(FlangerBytes::kUnits) + 1 == FlangerBytes::kVoiceFlags);
static_assert(FlangerBytes::VoiceFlag(kMaxVoices) + 1 == FlangerBytes::kPointCount);
static_assert(FlangerBytes::Time(FlangerBytes::kMaxPoints) + 1 < FlangerBytes::kKind);
static_assert(FlangerBytes::kFeedback + 1 == sizeof InstrumentParams::FlangerParams);
static_assert(BandWidthBytes::Time(BandWidthBytes::kMaxPoints) + 1 < BandWidthBytes::kVoiceFlags);
static_assert(BandWidthBytes::VoiceFlag(kMaxVoices) + 1 == sizeof InstrumentParams::BandWidthParams);
static_assert(CurveBytes::Time(CurveBytes::kMaxPoints + 1) + 2 == sizeof(CurveRecord));
static_assert(FilterBytes::kNoMaximize + 1 == sizeof InstrumentParams::VoiceFilter[0]);
static_assert(TremoloBytes::kDuration + 1 == sizeof InstrumentParams::GlobalTremolo);
static_assert(VibratoBytes::kDelay + 1 == sizeof InstrumentParams::GlobalVibrato);
static_assert(GlissandoBytes::kDuration + 1 == sizeof InstrumentParams::GlobalGlissando);
static_assert(RelativeToBytes::kNote + 1 == sizeof InstrumentParams::RelativeTo);
