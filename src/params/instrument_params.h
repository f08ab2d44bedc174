// The one parameter set of the program, stored exactly as the bytes of a
// ".kvx" file, so loading and saving are plain copies.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "the parameter image is read in place as little-endian words");

inline constexpr int kMaxVoices = 32;
inline constexpr int kMaxHarmonics = 64;
inline constexpr std::size_t kParamFileSize = 17002;
inline constexpr std::size_t kOldParamFileSize = 16487;

// A 16-bit little-endian word inside the packed image. Reading and writing go
// through values, so no reference to a misaligned integer is ever formed.
template <typename T>
class LeWord {
public:
    constexpr operator T() const {
        return static_cast<T>(static_cast<std::uint16_t>(b_[0] | (b_[1] << 8)));
    }
    constexpr LeWord& operator=(T v) {
        const auto u = static_cast<std::uint16_t>(v);
        b_[0] = static_cast<std::uint8_t>(u & 0xFF);
        b_[1] = static_cast<std::uint8_t>(u >> 8);
        return *this;
    }
    constexpr LeWord& operator+=(int d) { return *this = static_cast<T>(T(*this) + d); }
    constexpr LeWord& operator-=(int d) { return *this = static_cast<T>(T(*this) - d); }

private:
    std::uint8_t b_[2];
};
using U16 = LeWord<std::uint16_t>;
using S16 = LeWord<std::int16_t>;

#pragma pack(push, 1)

// A 104-byte curve record (FilterSetups, Transforms): byte 0 PointCount,
// byte 1 LoopPoint, point i (1..33) at byte 2 + 3i: Level, then Time (u16).
struct CurveRecord {
    std::uint8_t bytes[104];
};

struct InstrumentParams {
    std::uint8_t Signature[36];
    std::uint8_t InstrumentName[49];  // length byte, then up to 48 characters
    std::uint8_t HarmonicCount;
    std::uint8_t VoiceCount;
    std::uint8_t Note;
    std::uint8_t SpareByte;
    std::uint8_t Harmonics[kMaxVoices][kMaxHarmonics];
    std::uint8_t ModHarmonics[kMaxVoices][kMaxHarmonics];
    std::int8_t Phases[kMaxVoices][kMaxHarmonics];
    std::int8_t ModPhases[kMaxVoices][kMaxHarmonics];
    std::uint8_t VoiceShape[kMaxVoices];
    std::uint8_t VoiceShapeParam[kMaxVoices];
    std::uint8_t ModShape[kMaxVoices];
    std::uint8_t ModShapeParam[kMaxVoices];
    S16 VoiceDetune[kMaxVoices];
    std::int8_t VoiceVolume[kMaxVoices];
    U16 VoiceAttack[kMaxVoices];
    U16 VoiceDecay[kMaxVoices];
    U16 VoiceAttackDepth[kMaxVoices];
    U16 GlobalAttack;
    U16 GlobalDecay;
    U16 GlobalAttackDepth;
    U16 SoundLength;
    std::uint8_t GlobalGlissando[2];
    std::uint8_t VoiceFilter[kMaxVoices][7];
    CurveRecord FilterSetups[kMaxVoices];
    std::uint8_t VoiceTremolo[kMaxVoices][3];
    std::uint8_t GlobalTremolo[3];
    std::uint8_t VoiceVibrato[kMaxVoices][3];
    std::uint8_t VoiceGlissando[kMaxVoices][2];
    std::uint8_t ResonanceParams[149];
    std::uint8_t SmoothingParams[135];
    std::uint8_t FlangerParams[182];
    std::uint8_t GlobalVibrato[3];
    std::uint8_t FreqScaleMode;
    std::uint8_t DecayDependsOnFreq;
    std::uint8_t TransformType[kMaxVoices];
    std::uint8_t TransformScale[kMaxVoices];
    CurveRecord Transforms[kMaxVoices];
    std::uint8_t BandWidthParams[107];
    std::uint8_t RelativeTo[2];  // flag, reference note
    std::uint8_t Reserved[512];
};

#pragma pack(pop)

static_assert(sizeof(U16) == 2 && alignof(U16) == 1);
static_assert(sizeof(CurveRecord) == 104);
static_assert(sizeof(InstrumentParams) == kParamFileSize);
static_assert(offsetof(InstrumentParams, HarmonicCount) == 85);
static_assert(offsetof(InstrumentParams, Harmonics) == 89);
static_assert(offsetof(InstrumentParams, ModHarmonics) == 2137);
static_assert(offsetof(InstrumentParams, Phases) == 4185);
static_assert(offsetof(InstrumentParams, ModPhases) == 6233);
static_assert(offsetof(InstrumentParams, VoiceShape) == 8281);
static_assert(offsetof(InstrumentParams, VoiceDetune) == 8409);
static_assert(offsetof(InstrumentParams, VoiceVolume) == 8473);
static_assert(offsetof(InstrumentParams, VoiceAttack) == 8505);
static_assert(offsetof(InstrumentParams, VoiceAttackDepth) == 8633);
static_assert(offsetof(InstrumentParams, GlobalAttack) == 8697);
static_assert(offsetof(InstrumentParams, SoundLength) == 8703);
static_assert(offsetof(InstrumentParams, GlobalGlissando) == 8705);
static_assert(offsetof(InstrumentParams, VoiceFilter) == 8707);
static_assert(offsetof(InstrumentParams, FilterSetups) == 8931);
static_assert(offsetof(InstrumentParams, VoiceTremolo) == 12259);
static_assert(offsetof(InstrumentParams, GlobalTremolo) == 12355);
static_assert(offsetof(InstrumentParams, VoiceVibrato) == 12358);
static_assert(offsetof(InstrumentParams, VoiceGlissando) == 12454);
static_assert(offsetof(InstrumentParams, ResonanceParams) == 12518);
static_assert(offsetof(InstrumentParams, SmoothingParams) == 12667);
static_assert(offsetof(InstrumentParams, FlangerParams) == 12802);
static_assert(offsetof(InstrumentParams, GlobalVibrato) == 12984);
static_assert(offsetof(InstrumentParams, FreqScaleMode) == 12987);
static_assert(offsetof(InstrumentParams, DecayDependsOnFreq) == 12988);
static_assert(offsetof(InstrumentParams, TransformType) == 12989);
static_assert(offsetof(InstrumentParams, TransformScale) == 13021);
static_assert(offsetof(InstrumentParams, Transforms) == 13053);
static_assert(offsetof(InstrumentParams, BandWidthParams) == 16381);
static_assert(offsetof(InstrumentParams, RelativeTo) == 16488);
static_assert(offsetof(InstrumentParams, Reserved) == 16490);

// The parameter set that the screens edit in place.
extern InstrumentParams gParams;

// Companion values kept beside the parameter set, never stored in its file.
extern std::uint8_t gVoiceCountChoice;  // 1: 16 voices, 2: 32 voices
extern int gGridColumns;
extern int gGridRows;

// Voice count usable as an index bound: 32 when the stored count is 32, else 16.
int VoiceLimit(const InstrumentParams& p);
// Harmonic count usable as an index bound: the stored count clamped to 1..64.
int HarmonicLimit(const InstrumentParams& p);
// The harmonics that sound: the stored count, at most 64. A count of 0 (only a
// foreign file holds it) leaves no harmonic, so every voice is silent.
int SoundingHarmonicCount(const InstrumentParams& p);

std::string InstrumentNameText(const InstrumentParams& p);
void SetInstrumentName(InstrumentParams& p, const std::string& name);  // cut to 48

// columns := 4; rows := 8 when large, else 4; VoiceCount := columns x rows.
void SetVoiceGrid(bool large);
// Sets the grid from a VoiceCount taken from a file: 32 selects 32 voices, anything else 16.
void SetVoiceGridFromCount();

// Resets the per-voice fields of voice v (1..32) to their defaults.
void ResetVoice(InstrumentParams& p, int v);
// Writes the default into every field of p that has one; the bytes without a
// default (the signature, the reserved block, the unused points of the
// curves, the transform curves' loop points) keep their contents. Touches
// nothing but p.
void ClearParams(InstrumentParams& p);
// The cleared parameter set: the defaults, every other byte zero (the set
// the program starts with).
InstrumentParams DefaultParams();
// Clears gParams and the companion values and settings a clear owns: the
// voice grid, ConstDuration, Maximize, SampleRate, the note frequency and
// the random seed.
void ClearAllParams();
