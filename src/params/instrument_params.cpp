#include "params/instrument_params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "params/note.h"
#include "params/settings.h"

InstrumentParams gParams{};
std::uint8_t gVoiceCountChoice = 1;
int gGridColumns = 4;
int gGridRows = 4;

int VoiceLimit(const InstrumentParams& p) { return p.VoiceCount == 32 ? 32 : 16; }

int HarmonicLimit(const InstrumentParams& p) {
    return std::clamp(static_cast<int>(p.HarmonicCount), 1, kMaxHarmonics);
}

int SoundingHarmonicCount(const InstrumentParams& p) {
    return std::min(static_cast<int>(p.HarmonicCount), kMaxHarmonics);
}

std::string InstrumentNameText(const InstrumentParams& p) {
    const int len = std::min<int>(p.InstrumentName[0], 48);
    return std::string(reinterpret_cast<const char*>(p.InstrumentName + 1),
                       static_cast<std::size_t>(len));
}

void SetInstrumentName(InstrumentParams& p, const std::string& name) {
    const std::size_t len = std::min<std::size_t>(name.size(), 48);
    std::memset(p.InstrumentName, 0, sizeof p.InstrumentName);
    p.InstrumentName[0] = static_cast<std::uint8_t>(len);
    std::memcpy(p.InstrumentName + 1, name.data(), len);
}

void SetVoiceGrid(bool large) {
    gGridColumns = 4;
    gGridRows = large ? 8 : 4;
    gParams.VoiceCount = static_cast<std::uint8_t>(gGridColumns * gGridRows);
}

void SetVoiceGridFromCount() {
    const bool large = gParams.VoiceCount == 32;
    gVoiceCountChoice = large ? 2 : 1;
    SetVoiceGrid(large);
}

namespace {

void SetLevelTime(std::uint8_t* point, int level, int time) {
    point[0] = static_cast<std::uint8_t>(level);
    point[1] = static_cast<std::uint8_t>(time & 0xFF);
    point[2] = static_cast<std::uint8_t>(time >> 8);
}

void SetTime(std::uint8_t* record, int i, int time) {
    record[2 + 3 * i + 1] = static_cast<std::uint8_t>(time & 0xFF);
    record[2 + 3 * i + 2] = static_cast<std::uint8_t>(time >> 8);
}

// Level of point i of an n-point default curve: (i - 1) / (n - 1) x 255, rounded.
int DefaultLevel(int i, int n) {
    return static_cast<int>(std::nearbyint(static_cast<double>(i - 1) / (n - 1) * 255.0));
}

void ResetFilterCurve(CurveRecord& c) {
    std::uint8_t* r = c.bytes;
    r[0] = 2;
    r[1] = 0;
    for (int i = 1; i <= 32; ++i) SetTime(r, i, 255);
    for (int i = 1; i <= 2; ++i) r[2 + 3 * i] = static_cast<std::uint8_t>(DefaultLevel(i, 2));
    SetTime(r, 1, 0);
}

void ResetTransformCurve(CurveRecord& c) {
    std::uint8_t* r = c.bytes;
    r[0] = 2;  // the loop point is left as it was
    for (int i = 1; i <= 2; ++i) {
        r[2 + 3 * i] = static_cast<std::uint8_t>(DefaultLevel(i, 2));
        SetTime(r, i, 32);
    }
    SetTime(r, 1, 0);
}

void DefaultResonance(std::uint8_t* b) {
    b[0] = 0;
    b[1] = 1;
    b[2] = 2;
    b[3] = 255;
    SetLevelTime(b + 4, 0, 0);
    SetLevelTime(b + 7, 0, 100);
    std::memset(b + 52, 1, 32);
    std::memset(b + 84, 128, 65);
}

void DefaultSmoothing(std::uint8_t* b) {
    b[0] = 0;
    b[1] = 1;
    b[2] = 1;
    b[3] = 2;
    b[4] = 0;
    b[5] = 170;
    b[6] = 64;
    SetLevelTime(b + 7, 0, 0);
    SetLevelTime(b + 10, 0, 100);
}

// Bytes 75 to 86 and byte 1 of the flanger block.
void DefaultFlangerEnvelope(std::uint8_t* b) {
    b[1] = 1;
    b[75] = 2;
    b[76] = 0;
    b[77] = 0;
    SetLevelTime(b + 81, 0, 0);
    SetLevelTime(b + 84, 0, 100);
}

// The rest of the flanger defaults: bytes 0, 2 to 42, 180 and 181.
void DefaultFlangerUnits(std::uint8_t* b) {
    static const std::uint8_t kDelays[8] = {96, 0, 0, 0, 0, 0, 0, 0};
    b[0] = 0;
    b[2] = 127;
    std::memcpy(b + 3, kDelays, 8);
    std::memset(b + 11, 0, 8);
    std::memset(b + 19, 45, 8);
    std::memset(b + 27, 64, 8);
    std::memset(b + 35, 0, 8);
    b[180] = 0;
    b[181] = 0;
}

void DefaultBandWidth(std::uint8_t* b) {
    b[0] = 0;
    b[1] = 2;
    b[2] = 0;
    SetLevelTime(b + 3, 0, 0);
    SetLevelTime(b + 6, 0, 100);
    std::memset(b + 75, 1, 32);
}

}  // namespace

void ResetVoice(InstrumentParams& p, int v) {
    if (v < 1 || v > kMaxVoices) return;
    const int i = v - 1;
    std::memset(p.Harmonics[i], 0, kMaxHarmonics);
    std::memset(p.Phases[i], 0, kMaxHarmonics);
    std::memset(p.ModHarmonics[i], 0, kMaxHarmonics);
    std::memset(p.ModPhases[i], 0, kMaxHarmonics);
    p.ModHarmonics[i][0] = 255;
    p.VoiceShape[i] = 0;
    p.VoiceShapeParam[i] = 64;
    p.ModShape[i] = 0;
    p.ModShapeParam[i] = 64;
    p.ResonanceParams[51 + v] = 1;
    p.VoiceDetune[i] = 0;
    p.VoiceVolume[i] = 127;
    p.VoiceAttack[i] = 0;
    p.VoiceDecay[i] = 0;
    p.VoiceAttackDepth[i] = 0;
    p.VoiceGlissando[i][0] = 0;
    p.VoiceGlissando[i][1] = 32;
    p.VoiceTremolo[i][0] = 80;
    p.VoiceTremolo[i][1] = 0;
    p.VoiceTremolo[i][2] = 0;
    p.VoiceVibrato[i][0] = 50;
    p.VoiceVibrato[i][1] = 0;
    p.VoiceVibrato[i][2] = 0;
    static const std::uint8_t kFilter[7] = {0, 32, 128, 255, 32, 16, 1};
    std::memcpy(p.VoiceFilter[i], kFilter, 7);
    ResetFilterCurve(p.FilterSetups[i]);
    ResetTransformCurve(p.Transforms[i]);
    p.TransformType[i] = 0;
    p.TransformScale[i] = 32;
}

void ClearParams(InstrumentParams& p) {
    p.VoiceCount = 16;
    SetInstrumentName(p, "");
    p.RelativeTo[0] = 0;
    p.RelativeTo[1] = 39;
    p.HarmonicCount = 32;
    p.DecayDependsOnFreq = 1;
    p.GlobalTremolo[0] = 128;
    p.GlobalTremolo[1] = 0;
    p.GlobalTremolo[2] = 0;
    p.GlobalVibrato[0] = 96;
    p.GlobalVibrato[1] = 0;
    p.GlobalVibrato[2] = 0;
    p.SoundLength = 16380;
    p.Note = 39;
    p.GlobalAttackDepth = 65535;
    p.GlobalAttack = 0;
    p.GlobalDecay = 0;
    DefaultResonance(p.ResonanceParams);
    p.FreqScaleMode = 1;
    p.GlobalGlissando[0] = 0;
    p.GlobalGlissando[1] = 32;
    DefaultSmoothing(p.SmoothingParams);
    p.SpareByte = 0;
    DefaultFlangerEnvelope(p.FlangerParams);
    for (int v = 1; v <= kMaxVoices; ++v) {
        ResetVoice(p, v);
        p.SmoothingParams[102 + v] = 1;
        p.BandWidthParams[74 + v] = 1;
        p.FlangerParams[42 + v] = 1;
    }
    DefaultFlangerUnits(p.FlangerParams);
    DefaultBandWidth(p.BandWidthParams);
    p.Harmonics[0][0] = 255;
}

InstrumentParams DefaultParams() {
    InstrumentParams p{};
    ClearParams(p);
    return p;
}

void ClearAllParams() {
    ClearParams(gParams);
    gVoiceCountChoice = 1;
    SetVoiceGrid(false);
    gSettings.ConstDuration = 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));  // the randomize screen draws from it
    gSettings.SampleRate = SampleRateForIndex(gSettings.SampleRateIndex);
    gSettings.Maximize = 0;
    UpdateNoteFrequency();
}
