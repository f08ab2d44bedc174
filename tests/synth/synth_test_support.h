// Helpers shared by the engine's tests: the settings of a build and a build
// rendered into a scratch file and read back.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "params/instrument_params.h"
#include "params/note.h"
#include "support/scratch_dir.h"
#include "synth/build_instrument.h"

inline BuildSettings SettingsFor(const InstrumentParams& p, int rateIndex = 5, bool quality = false,
                                 bool wav = false) {
    BuildSettings s;
    s.SampleRateIndex = rateIndex;
    s.HighQuality = quality;
    s.WavOutput = wav;
    s.NoteFrequency = NoteToFrequency(p.Note);
    return s;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::int16_t> ToSamples(const std::vector<std::uint8_t>& bytes, std::size_t skip) {
    std::vector<std::int16_t> s;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2) {
        s.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return s;
}

struct Rendered {
    BuildResult result;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int16_t> samples;  // after the header, if any
};

inline Rendered Render(const InstrumentParams& p, const BuildSettings& s) {
    ScratchDir dir;
    const std::string path = dir.Path(s.WavOutput ? "out.wav" : "out.smp");
    BuildProgress quiet;
    Rendered r;
    r.result = BuildInstrument(p, s, path, 1, quiet);
    r.bytes = ReadBytes(path);
    r.samples = ToSamples(r.bytes, s.WavOutput ? 44 : 0);
    return r;
}

// A short sound: SoundLength in units of 25/65536 s.
inline void SetShort(InstrumentParams& p, int soundLength = 1000) {
    p.SoundLength = static_cast<std::uint16_t>(soundLength);
}
