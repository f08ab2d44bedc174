// Random instruments that reach every voice path of the renderer: table and
// filtered voices (every filter shape, filters moving along their curve and
// standing still), both transforms, envelopes and double attacks, low and
// high notes, smoothing and flanger, both qualities.
#pragma once

#include <cstdint>
#include <random>

#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "synth/build_types.h"

// Draws instrument parameters and build settings from one seeded generator, so a failing case can
// be reproduced from its seed and its place in the sequence. Next starts from the defaults, draws
// the sizes and the note, then fills a random number of voices and finally the globals. Every draw
// advances the same generator, so adding, removing or reordering one changes everything drawn
// after it, and SettingsFor counts as a draw too.
class RandomInstruments {
public:
    explicit RandomInstruments(std::uint32_t seed) : rng_(seed) {}

    // Both ends are inclusive, and lo must not exceed hi.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool OneIn(int n) { return Pick(1, n) == 1; }

    // An instrument of `length` (SoundLength units of 25/65536 s).
    InstrumentParams Next(int length) {
        InstrumentParams p = DefaultParams();
        // The cast keeps 16 bits, so length must lie in 0..65535; 2621 units last about 1 s.
        p.SoundLength = static_cast<std::uint16_t>(length);
        p.VoiceCount = static_cast<std::uint8_t>(OneIn(2) ? 32 : 16);
        p.HarmonicCount = static_cast<std::uint8_t>(Pick(1, 64));
        p.Note = static_cast<std::uint8_t>(OneIn(2) ? Pick(0, 48) : Pick(84, 127));
        // Bounded by the voice count just drawn; voices past this number keep their defaults.
        const int voices = Pick(1, p.VoiceCount);
        for (int v = 0; v < voices; ++v) Voice(p, v);
        Globals(p);
        return p;
    }

    BuildSettings SettingsFor(const InstrumentParams& p) {
        BuildSettings s;
        const int rates[] = {1, 5, 9};
        s.SampleRateIndex = rates[Pick(0, 2)];
        s.HighQuality = OneIn(2);
        // Taken from the instrument's own note, so p must already have its final Note.
        s.NoteFrequency = NoteToFrequency(p.Note);
        return s;
    }

private:
    void Voice(InstrumentParams& p, int v) {
        // All 64 entries are filled even when HarmonicCount is smaller, so leftovers above the
        // count are present too.
        for (int k = 0; k < 64; ++k) {
            p.Harmonics[v][k] = static_cast<std::uint8_t>(OneIn(3) ? 0 : Pick(0, 255));
            p.Phases[v][k] = static_cast<std::int8_t>(Pick(-128, 127));
            p.ModHarmonics[v][k] = static_cast<std::uint8_t>(OneIn(2) ? 0 : Pick(0, 255));
        }
        p.VoiceShape[v] = static_cast<std::uint8_t>(Pick(0, 7));
        p.VoiceDetune[v] = static_cast<std::int16_t>(Pick(-12000, 12000));
        p.VoiceVolume[v] = static_cast<std::int8_t>(Pick(-128, 127));
        if (OneIn(3)) {
            p.VoiceAttack[v] = static_cast<std::uint16_t>(Pick(0, 20000));
            p.VoiceDecay[v] = static_cast<std::uint16_t>(Pick(0, 30000));
            p.VoiceTremolo[v][0] = static_cast<std::uint8_t>(Pick(0, 255));
            p.VoiceTremolo[v][1] = static_cast<std::uint8_t>(Pick(0, 255));
        }
        // Starts at 1 because a depth of 0 means no double attack.
        if (OneIn(6)) p.VoiceAttackDepth[v] = static_cast<std::uint16_t>(Pick(1, 65535));
        if (OneIn(4)) {
            p.VoiceVibrato[v][0] = static_cast<std::uint8_t>(Pick(0, 255));
            p.VoiceVibrato[v][1] = static_cast<std::uint8_t>(Pick(0, 255));
        }
        if (OneIn(2)) Filter(p, v);
        if (OneIn(3)) {
            p.TransformType[v] = static_cast<std::uint8_t>(Pick(1, 2));
            p.TransformScale[v] = static_cast<std::uint8_t>(Pick(0, 255));
        }
    }

    // Shapes 1..8 and two outside them; moving along the curve, or still.
    void Filter(InstrumentParams& p, int v) {
        p.VoiceFilter[v][0] = static_cast<std::uint8_t>(Pick(1, 10));
        for (int i = 1; i <= 5; ++i) p.VoiceFilter[v][i] = static_cast<std::uint8_t>(Pick(0, 255));
        // Envelopes count voices from 1 while the arrays count from 0, hence v + 1.
        EnvelopeRef curve = FilterEnvelope(p, v + 1);
        if (OneIn(2)) {
            curve.SetTime(2, 0);  // every step 0: the first level at every t
        } else {
            curve.SetTime(2, Pick(1, 2000));  // across the sound or only its start
        }
    }

    void Globals(InstrumentParams& p) {
        if (OneIn(3)) {
            p.GlobalDecay = static_cast<std::uint16_t>(Pick(0, 20000));
            p.GlobalAttack = static_cast<std::uint16_t>(Pick(0, 20000));
            p.GlobalAttackDepth = static_cast<std::uint16_t>(Pick(0, 65535));
        }
        if (OneIn(4)) {
            p.SmoothingParams[0] = 1;
            p.SmoothingParams[2] = static_cast<std::uint8_t>(Pick(0, 1));
            p.SmoothingParams[10] = static_cast<std::uint8_t>(Pick(0, 255));
            // Flags for voices 1..32 sit in bytes 103..134 and are drawn even when the instrument
            // has 16 voices.
            for (int v = 1; v <= 32; ++v) p.SmoothingParams[102 + v] = static_cast<std::uint8_t>(Pick(0, 1));
        }
        if (OneIn(4)) {
            p.FlangerParams[0] = 1;
            p.FlangerParams[180] = 1;
            // Fills bytes 3..10, one for each i.
            for (int i = 1; i <= 8; ++i) p.FlangerParams[2 + i] = static_cast<std::uint8_t>(Pick(0, 255));
        }
    }

    std::mt19937 rng_;
};
