// Writes the example instruments of examples/: each built from the cleared
// parameter set with a few field edits. Run from the source tree:
//   make_examples [output-dir]     (default: examples)
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "params/instrument_params.h"
#include "params/param_file.h"

namespace {

void Harmonic(InstrumentParams& p, int v, int k, int a) {
    p.Harmonics[v - 1][k - 1] = static_cast<std::uint8_t>(a);
}

// Point i (1-based) of a 104-byte curve record.
void CurvePoint(CurveRecord& c, int i, int level, int time) {
    c.bytes[2 + 3 * i] = static_cast<std::uint8_t>(level);
    c.bytes[3 + 3 * i] = static_cast<std::uint8_t>(time & 0xFF);
    c.bytes[4 + 3 * i] = static_cast<std::uint8_t>(time >> 8);
}

// An organ of table voices: drawbar-like registers on separate voices,
// slightly detuned, with a soft attack and a little tremolo.
void Organ(InstrumentParams& p) {
    SetInstrumentName(p, "Organ of table voices");
    const int registers[][2] = {{1, 255}, {2, 200}, {3, 150}, {4, 120}, {6, 80}, {8, 70}};
    int v = 1;
    for (const auto& r : registers) {
        Harmonic(p, v, 1, 0);
        Harmonic(p, v, r[0], r[1]);
        Harmonic(p, v, r[0] * 2, r[1] / 4);
        p.VoiceDetune[v - 1] = static_cast<std::int16_t>((v % 2 == 0 ? 1 : -1) * 300 * v);
        p.VoiceAttack[v - 1] = 1500;
        p.VoiceTremolo[v - 1][0] = 120;
        p.VoiceTremolo[v - 1][1] = 25;
        ++v;
    }
    p.GlobalAttack = 600;
    p.SoundLength = 8000;
}

// A bell: frequency modulation at an inharmonic-sounding ratio with a depth
// that falls away, and a long decay.
void Bell(InstrumentParams& p) {
    SetInstrumentName(p, "FM bell");
    p.TransformType[0] = 1;
    p.TransformScale[0] = 10;
    std::memset(p.ModHarmonics[0], 0, kMaxHarmonics);
    p.ModHarmonics[0][6] = 255;  // modulator at 7 x the carrier
    CurveRecord& t = p.Transforms[0];
    t.bytes[0] = 3;
    CurvePoint(t, 1, 255, 0);
    CurvePoint(t, 2, 90, 20);
    CurvePoint(t, 3, 20, 200);
    Harmonic(p, 2, 1, 120);  // a second partial an octave up for the strike
    Harmonic(p, 2, 2, 255);
    p.VoiceDecay[1] = 30000;
    p.GlobalDecay = 14000;
    p.DecayDependsOnFreq = 1;
    p.SoundLength = 14000;
}

// A detuned choir: eight saw-like voices spread around the note, soft
// vibrato on each, through the flanger in chorus kind.
void Choir(InstrumentParams& p) {
    SetInstrumentName(p, "Detuned choir");
    for (int v = 1; v <= 8; ++v) {
        Harmonic(p, v, 1, 0);
        for (int k = 1; k <= 12; ++k) Harmonic(p, v, k, 220 / k + (k == 3 || k == 4 ? 40 : 0));
        p.VoiceDetune[v - 1] = static_cast<std::int16_t>((v - 4) * 2500);
        p.VoiceVibrato[v - 1][0] = static_cast<std::uint8_t>(150 + 8 * v);
        p.VoiceVibrato[v - 1][1] = 60;
        p.VoiceVibrato[v - 1][2] = static_cast<std::uint8_t>(v * 30);
        p.VoiceAttack[v - 1] = static_cast<std::uint16_t>(8000 + 1500 * v);
    }
    p.FlangerParams[0] = 1;
    p.FlangerParams[180] = 1;  // chorus
    for (int i = 1; i <= 4; ++i) {
        p.FlangerParams[2 + i] = 50;
        p.FlangerParams[10 + i] = static_cast<std::uint8_t>(60 * i);
        p.FlangerParams[18 + i] = 80;
        p.FlangerParams[26 + i] = static_cast<std::uint8_t>(20 + 15 * i);
        p.FlangerParams[34 + i] = static_cast<std::uint8_t>(30 * i);
    }
    p.GlobalDecay = 3000;
    p.SoundLength = 12000;
}

// A pad: filtered voices whose band-pass sweeps up over five seconds.
void Pad(InstrumentParams& p) {
    SetInstrumentName(p, "Filter sweep pad");
    for (int v = 1; v <= 4; ++v) {
        for (int k = 1; k <= 32; ++k) {
            Harmonic(p, v, k, 255 - 6 * k);
            // Spread phases keep the sum of harmonics from piling up into a pulse.
            p.Phases[v - 1][k - 1] = static_cast<std::int8_t>((k * k * 37 + v * 91) % 256 - 128);
        }
        p.VoiceFilter[v - 1][0] = 5;  // band pass 2
        p.VoiceFilter[v - 1][1] = 20;
        p.VoiceFilter[v - 1][2] = 200;
        p.VoiceFilter[v - 1][3] = 230;
        p.VoiceFilter[v - 1][4] = 40;
        p.VoiceFilter[v - 1][5] = 60;
        p.VoiceDetune[v - 1] = static_cast<std::int16_t>((v - 2) * 3000);
        p.VoiceAttack[v - 1] = 30000;
    }
    p.SmoothingParams[0] = 1;
    p.SmoothingParams[2] = 0;
    p.SmoothingParams[10] = 60;
    p.GlobalDecay = 2500;
    p.SoundLength = 16380;
}

// A pluck: bright voices with a double attack, and a quiet body that rings on.
void Pluck(InstrumentParams& p) {
    SetInstrumentName(p, "Double attack pluck");
    for (int k = 1; k <= 24; ++k) Harmonic(p, 1, k, 255 / k);
    p.VoiceShape[0] = 1;
    p.VoiceAttackDepth[0] = 45000;
    p.VoiceAttack[0] = 40000;
    for (int k = 1; k <= 6; ++k) Harmonic(p, 2, k, 200 / k);
    p.VoiceDecay[1] = 25000;
    p.VoiceVolume[1] = 90;
    p.SoundLength = 6000;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "examples";
    const std::pair<const char*, std::function<void(InstrumentParams&)>> examples[] = {
        {"organ", Organ}, {"bell", Bell}, {"choir", Choir}, {"pad", Pad}, {"pluck", Pluck}};
    int failed = 0;
    for (const auto& [name, make] : examples) {
        ClearAllParams();
        make(gParams);
        const std::string path = dir + "/" + name + ".kvx";
        if (!WriteParamImage(gParams, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failed;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return failed == 0 ? 0 : 1;
}
