/*
 * Works out voice properties from a parameter set and plain numbers, keeping no state between
 * calls. Voices are numbered from 1 and stored from 0, so the functions that take a voice number
 * check it with ValidVoice before subtracting 1.
 */
#include "params/voice_routines.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "params/note.h"
#include "params/param_layout.h"

namespace {

bool ValidVoice(int v) { return v >= 1 && v <= kMaxVoices; }

}  // namespace

bool VoiceHasHarmonics(const InstrumentParams& p, int v) {
    if (!ValidVoice(v)) return false;
    const int hc = SoundingHarmonicCount(p);
    for (int k = 0; k < hc; ++k) {
        if (p.Harmonics[v - 1][k] != 0) return true;
    }
    return false;
}

double VoiceFrequency(const InstrumentParams& p, int detune, double noteFrequency) {
    // Detune 16384 is half scale: at 440 Hz it gives 440 x 1.01 = 444.4 in the proportional scale
    // and 440 + 2.5 = 442.5 in the linear one.
    double f;
    if (p.FreqScaleMode != 0) {
        f = noteFrequency * (1.0 + detune / 32768.0 * 0.02);
    } else {
        f = noteFrequency + detune / 32768.0 * 5.0;
    }
    return RoundToHundredths(f);
}

int NyquistHarmonic(double sampleRate, double noteFrequency) {
    // 44100 / 440 / 2 = 50.1 gives 50. A note frequency of 0 divides to infinity and returns the
    // largest int; if the rate is 0 too, the NaN returns 0.
    const double n = std::nearbyint(sampleRate / noteFrequency / 2.0);
    if (!std::isfinite(n)) return n > 0 ? std::numeric_limits<int>::max() : 0;
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < 0) return 0;
    return static_cast<int>(n);
}

void CopyVoice(InstrumentParams& p, int src, int dst) {
    // Copying a voice onto itself would hand memcpy overlapping ranges, which is undefined.
    if (!ValidVoice(src) || !ValidVoice(dst) || src == dst) return;
    const int s = src - 1;
    const int d = dst - 1;
    // Amplitudes and phases of dst past this count keep their old values.
    const auto hc = static_cast<std::size_t>(HarmonicLimit(p));
    std::memcpy(p.Harmonics[d], p.Harmonics[s], hc);
    std::memcpy(p.ModHarmonics[d], p.ModHarmonics[s], hc);
    std::memcpy(p.Phases[d], p.Phases[s], hc);
    std::memcpy(p.ModPhases[d], p.ModPhases[s], hc);
    p.VoiceShape[d] = p.VoiceShape[s];
    p.VoiceShapeParam[d] = p.VoiceShapeParam[s];
    p.ModShape[d] = p.ModShape[s];
    p.ModShapeParam[d] = p.ModShapeParam[s];
    p.VoiceDetune[d] = p.VoiceDetune[s];
    p.VoiceVolume[d] = p.VoiceVolume[s];
    p.VoiceAttack[d] = p.VoiceAttack[s];
    p.VoiceDecay[d] = p.VoiceDecay[s];
    p.VoiceAttackDepth[d] = p.VoiceAttackDepth[s];
    std::memcpy(p.VoiceGlissando[d], p.VoiceGlissando[s], sizeof p.VoiceGlissando[d]);
    std::memcpy(p.VoiceTremolo[d], p.VoiceTremolo[s], sizeof p.VoiceTremolo[d]);
    std::memcpy(p.VoiceVibrato[d], p.VoiceVibrato[s], sizeof p.VoiceVibrato[d]);
    std::memcpy(p.VoiceFilter[d], p.VoiceFilter[s], sizeof p.VoiceFilter[d]);
    p.FilterSetups[d] = p.FilterSetups[s];
    p.TransformType[d] = p.TransformType[s];
    p.TransformScale[d] = p.TransformScale[s];
    p.Transforms[d] = p.Transforms[s];
    p.ResonanceParams[ResonanceBytes::VoiceFlag(dst)] = p.ResonanceParams[ResonanceBytes::VoiceFlag(src)];
}

// The + 1 keeps byte 0 moving, at 7 / 256 = 0.027 Hz; byte 255 gives the full 7 Hz.
double TremoloRateHz(int b) { return 7.0 * (b + 1) / 256.0; }
double VibratoRateHz(int b) { return 6.0 * (b + 1) / 256.0; }
double ByteFraction(int b) { return b / 256.0; }
