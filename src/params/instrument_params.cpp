/*
 * Owns the global parameter set with its voice grid, and fills parameter sets with defaults.
 * ClearParams writes the shared fields, partly through the block helpers, and runs ResetVoice for
 * each voice; it works on whichever set it is given. DefaultParams applies it to a zeroed set,
 * while ClearAllParams applies it to gParams and then brings the grid, some settings and the note
 * frequency into line. The limit functions turn stored counts, which a file may set to anything,
 * into bounds that fit the fixed arrays.
 */
#include "params/instrument_params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"

InstrumentParams gParams{};
// These three go together with gParams.VoiceCount: choice 1 with 4 x 4 for 16 voices, choice 2
// with 4 x 8 for 32. SetVoiceGrid leaves the choice alone, so its callers set it themselves.
std::uint8_t gVoiceCountChoice = 1;
int gGridColumns = 4;
int gGridRows = 4;

int VoiceLimit(const InstrumentParams& p) { return p.VoiceCount == 32 ? 32 : 16; }

// Never gives 0, unlike SoundingHarmonicCount: a stored 0 becomes 1 here and stays 0 there, while
// 200 becomes 64 in both.
int HarmonicLimit(const InstrumentParams& p) {
    return std::clamp(static_cast<int>(p.HarmonicCount), 1, kMaxHarmonics);
}

int SoundingHarmonicCount(const InstrumentParams& p) {
    return std::min(static_cast<int>(p.HarmonicCount), kMaxHarmonics);
}

std::string InstrumentNameText(const InstrumentParams& p) {
    // The length byte can say up to 255, but only 48 characters follow it in the field.
    const int len = std::min<int>(p.InstrumentName[0], 48);
    return std::string(reinterpret_cast<const char*>(p.InstrumentName + 1),
                       static_cast<std::size_t>(len));
}

void SetInstrumentName(InstrumentParams& p, const std::string& name) {
    const std::size_t len = std::min<std::size_t>(name.size(), 48);
    // Clears the whole field first, so no tail of a longer old name stays in the image that is
    // saved.
    std::memset(p.InstrumentName, 0, sizeof p.InstrumentName);
    p.InstrumentName[0] = static_cast<std::uint8_t>(len);
    std::memcpy(p.InstrumentName + 1, name.data(), len);
}

// Works on gParams only, so code that fills another parameter set must write VoiceCount itself, as
// ClearParams does.
void SetVoiceGrid(bool large) {
    gGridColumns = 4;
    gGridRows = large ? 8 : 4;
    gParams.VoiceCount = static_cast<std::uint8_t>(gGridColumns * gGridRows);
}

void SetVoiceGridFromCount() {
    const bool large = gParams.VoiceCount == 32;
    gVoiceCountChoice = large ? 2 : 1;
    // Also rewrites the stored count: a VoiceCount of 20 ends up as 16.
    SetVoiceGrid(large);
}

namespace {

void SetLevelTime(std::uint8_t* point, int level, int time) {
    point[0] = static_cast<std::uint8_t>(level);
    point[1] = static_cast<std::uint8_t>(time & 0xFF);
    point[2] = static_cast<std::uint8_t>(time >> 8);
}

void SetTime(std::uint8_t* record, int i, int time) {
    record[CurveBytes::Time(i)] = static_cast<std::uint8_t>(time & 0xFF);
    record[CurveBytes::Time(i) + 1] = static_cast<std::uint8_t>(time >> 8);
}

// Level of point i of an n-point default curve: (i - 1) / (n - 1) x 255, rounded.
int DefaultLevel(int i, int n) {
    // n must be at least 2, or the division is by zero. For n = 2 the levels are 0 and 255.
    return static_cast<int>(std::nearbyint(static_cast<double>(i - 1) / (n - 1) * 255.0));
}

void ResetFilterCurve(CurveRecord& c) {
    std::uint8_t* r = c.bytes;
    r[CurveBytes::kPointCount] = 2;
    r[CurveBytes::kLoopPoint] = 0;
    // Every point gets a time, not just the two in use, so a point added later starts with a step
    // of 255. The levels of points 3 and up are not touched.
    for (int i = 1; i <= CurveBytes::kMaxPoints; ++i) SetTime(r, i, 255);
    for (int i = 1; i <= 2; ++i) r[CurveBytes::Level(i)] = static_cast<std::uint8_t>(DefaultLevel(i, 2));
    // Comes after the loop, which gave point 1 a time of 255 as well. The curve is then level 0 at
    // time 0 and level 255 after a step of 255.
    SetTime(r, 1, 0);
}

void ResetTransformCurve(CurveRecord& c) {
    std::uint8_t* r = c.bytes;
    r[CurveBytes::kPointCount] = 2;  // the loop point is left as it was
    for (int i = 1; i <= 2; ++i) {
        r[CurveBytes::Level(i)] = static_cast<std::uint8_t>(DefaultLevel(i, 2));
        SetTime(r, i, 32);
    }
    // Overrides the 32 from the loop, leaving (0, 0) and (255, 32) as level and time. Unlike the
    // filter curve, the times of the unused points are kept.
    SetTime(r, 1, 0);
}

void DefaultResonance(std::uint8_t* b) {
    b[ResonanceBytes::kOn] = 0;
    b[ResonanceBytes::kSpare] = 1;
    b[ResonanceBytes::kPointCount] = 2;
    b[ResonanceBytes::kIntensity] = 255;
    SetLevelTime(b + ResonanceBytes::Level(1), 0, 0);
    SetLevelTime(b + ResonanceBytes::Level(2), 0, 100);
    std::memset(b + ResonanceBytes::kVoiceFlags, 1, kMaxVoices);
    std::memset(b + ResonanceBytes::kHarmonicDepths, 128, ResonanceBytes::kDepthColumns);
}

// The per-voice switches of this block are not set here; the voice loop in ClearParams turns them
// on.
void DefaultSmoothing(std::uint8_t* b) {
    b[SmoothingBytes::kOn] = 0;
    b[SmoothingBytes::kMaximize] = 1;
    b[SmoothingBytes::kKind] = SmoothingBytes::kLowPass;
    b[SmoothingBytes::kPointCount] = 2;
    b[SmoothingBytes::kLoopPoint] = 0;
    b[SmoothingBytes::kMaxFrequency] = 170;
    b[SmoothingBytes::kResonance] = 64;
    SetLevelTime(b + SmoothingBytes::Level(1), 0, 0);
    SetLevelTime(b + SmoothingBytes::Level(2), 0, 100);
}

// Bytes 75 to 86 and byte 1 of the flanger block.
void DefaultFlangerEnvelope(std::uint8_t* b) {
    b[FlangerBytes::kSineWave] = 1;
    b[FlangerBytes::kPointCount] = 2;
    b[FlangerBytes::kLoopPoint] = 0;
    b[FlangerBytes::kEnvelopeDepth] = 0;
    SetLevelTime(b + FlangerBytes::Level(1), 0, 0);
    SetLevelTime(b + FlangerBytes::Level(2), 0, 100);
}

// The rest of the flanger defaults: bytes 0, 2 to 42, 180 and 181.
void DefaultFlangerUnits(std::uint8_t* b) {
    // These values go to the unit depths: the first unit gets 96 and the others 0.
    static const std::uint8_t kDelays[FlangerBytes::kUnits] = {96, 0, 0, 0, 0, 0, 0, 0};
    b[FlangerBytes::kOn] = 0;
    b[FlangerBytes::kOriginalDepth] = 127;
    std::memcpy(b + FlangerBytes::kUnitDepths, kDelays, FlangerBytes::kUnits);
    std::memset(b + FlangerBytes::kDelays1, 0, FlangerBytes::kUnits);
    std::memset(b + FlangerBytes::kDelays2, 45, FlangerBytes::kUnits);
    std::memset(b + FlangerBytes::kRates, 64, FlangerBytes::kUnits);
    std::memset(b + FlangerBytes::kPhases, 0, FlangerBytes::kUnits);
    b[FlangerBytes::kKind] = 0;
    b[FlangerBytes::kFeedback] = 0;
}

void DefaultBandWidth(std::uint8_t* b) {
    b[BandWidthBytes::kOn] = 0;
    b[BandWidthBytes::kPointCount] = 2;
    b[BandWidthBytes::kLoopPoint] = 0;
    SetLevelTime(b + BandWidthBytes::Level(1), 0, 0);
    SetLevelTime(b + BandWidthBytes::Level(2), 0, 100);
    std::memset(b + BandWidthBytes::kVoiceFlags, 1, kMaxVoices);
}

}  // namespace

// Voices count from 1 but the arrays from 0, hence i; a number outside 1..32 changes nothing. The
// VoiceFlag offset takes v itself. That switch lies in the shared resonance block, so a voice
// reset reaches beyond the per-voice arrays.
void ResetVoice(InstrumentParams& p, int v) {
    if (v < 1 || v > kMaxVoices) return;
    const int i = v - 1;
    std::memset(p.Harmonics[i], 0, kMaxHarmonics);
    std::memset(p.Phases[i], 0, kMaxHarmonics);
    std::memset(p.ModHarmonics[i], 0, kMaxHarmonics);
    std::memset(p.ModPhases[i], 0, kMaxHarmonics);
    // The modulator keeps its first harmonic at full level, while the voice's own harmonics all
    // become 0. A reset voice therefore has no harmonic content until some is entered.
    p.ModHarmonics[i][0] = 255;
    p.VoiceShape[i] = 0;
    p.VoiceShapeParam[i] = 64;
    p.ModShape[i] = 0;
    p.ModShapeParam[i] = 64;
    p.ResonanceParams[ResonanceBytes::VoiceFlag(v)] = 1;
    p.VoiceDetune[i] = 0;
    p.VoiceVolume[i] = 127;
    p.VoiceAttack[i] = 0;
    p.VoiceDecay[i] = 0;
    p.VoiceAttackDepth[i] = 0;
    p.VoiceGlissando[i][GlissandoBytes::kAmount] = 0;
    p.VoiceGlissando[i][GlissandoBytes::kDuration] = 32;
    p.VoiceTremolo[i][TremoloBytes::kRate] = 80;
    p.VoiceTremolo[i][TremoloBytes::kDepth] = 0;
    p.VoiceTremolo[i][TremoloBytes::kPhase] = 0;
    p.VoiceVibrato[i][VibratoBytes::kRate] = 50;
    p.VoiceVibrato[i][VibratoBytes::kDepth] = 0;
    p.VoiceVibrato[i][VibratoBytes::kPhase] = 0;
    static const std::uint8_t kFilter[7] = {0, 32, 128, 255, 32, 16, 1};
    std::memcpy(p.VoiceFilter[i], kFilter, 7);
    ResetFilterCurve(p.FilterSetups[i]);
    ResetTransformCurve(p.Transforms[i]);
    p.TransformType[i] = 0;
    p.TransformScale[i] = 32;
}

void ClearParams(InstrumentParams& p) {
    // Set directly instead of through SetVoiceGrid, which would change gParams even when p is
    // another set.
    p.VoiceCount = 16;
    SetInstrumentName(p, "");
    p.RelativeTo[RelativeToBytes::kOn] = 0;
    p.RelativeTo[RelativeToBytes::kNote] = 39;
    p.HarmonicCount = 32;
    p.DecayDependsOnFreq = 1;
    p.GlobalTremolo[TremoloBytes::kRate] = 128;
    p.GlobalTremolo[TremoloBytes::kDepth] = 0;
    p.GlobalTremolo[TremoloBytes::kDuration] = 0;
    p.GlobalVibrato[VibratoBytes::kRate] = 96;
    p.GlobalVibrato[VibratoBytes::kDepth] = 0;
    p.GlobalVibrato[VibratoBytes::kDelay] = 0;
    p.SoundLength = 16380;
    // Note 39 is C-4: 39 % 12 = 3 picks C, and NoteToFrequency gives 261.63 Hz, the initial value
    // of gNoteFrequency.
    p.Note = 39;
    p.GlobalAttackDepth = 65535;
    p.GlobalAttack = 0;
    p.GlobalDecay = 0;
    DefaultResonance(p.ResonanceParams);
    p.FreqScaleMode = 1;
    p.GlobalGlissando[GlissandoBytes::kAmount] = 0;
    p.GlobalGlissando[GlissandoBytes::kDuration] = 32;
    DefaultSmoothing(p.SmoothingParams);
    p.SpareByte = 0;
    DefaultFlangerEnvelope(p.FlangerParams);
    for (int v = 1; v <= kMaxVoices; ++v) {
        ResetVoice(p, v);
        p.SmoothingParams[SmoothingBytes::VoiceFlag(v)] = 1;
        p.BandWidthParams[BandWidthBytes::VoiceFlag(v)] = 1;
        p.FlangerParams[FlangerBytes::VoiceFlag(v)] = 1;
    }
    DefaultFlangerUnits(p.FlangerParams);
    DefaultBandWidth(p.BandWidthParams);
    // Must stay after the voice loop, since ResetVoice zeroes this byte. It gives voice 1 a full
    // first harmonic, the only nonzero one among the voices' own harmonics.
    p.Harmonics[0][0] = 255;
}

InstrumentParams DefaultParams() {
    // The zeroing matters: ClearParams skips some bytes, which would otherwise be indeterminate.
    InstrumentParams p{};
    ClearParams(p);
    return p;
}

void ClearAllParams() {
    ClearParams(gParams);
    gVoiceCountChoice = 1;
    // Sets the 4 x 4 grid to match the choice of 1 above, and writes VoiceCount as 16 again.
    SetVoiceGrid(false);
    gSettings.ConstDuration = 0;
    // The seed has a resolution of one second, so two clears within the same second start the same
    // random sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));  // the randomize screen draws from it
    // A clear keeps the chosen rate index and only derives the rate from it again.
    gSettings.SampleRate = SampleRateForIndex(gSettings.SampleRateIndex);
    gSettings.Maximize = 0;
    // Reads gParams.Note, so it has to run after ClearParams has set the default note.
    UpdateNoteFrequency();
}
