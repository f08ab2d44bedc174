// Fuzz target: a parameter file of any bytes is loaded (the current or the
// older layout, or refused untouched), and a set that loads is rendered for a
// moment at a rate and quality the input's last byte picks, under the
// address and undefined-behaviour sanitizers. Seeds: examples/*.kvx.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "synth/build_instrument.h"

namespace {

// At most about 0.15 s of sound, so a run stays short whatever the file says.
constexpr std::uint16_t kMaxSoundLength = 400;

char gDir[] = "/tmp/kavrilon-fuzz-XXXXXX";

void RemoveWorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
}

// A directory of the run's own, removed when the fuzzer exits.
std::string WorkDir() {
    static const bool made = [] {
        if (::mkdtemp(gDir) == nullptr) return false;
        std::atexit(RemoveWorkDir);
        return true;
    }();
    return made ? gDir : "/tmp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = WorkDir() + "/kavrilon-fuzz-in.kvx";
    const std::string out = WorkDir() + "/kavrilon-fuzz-out.wav";
    std::ofstream(in, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!LoadParams(in)) return 0;
    InstrumentParams p = gParams;
    p.SoundLength = std::min<std::uint16_t>(p.SoundLength, kMaxSoundLength);
    const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
    BuildSettings s;
    s.SampleRateIndex = 1 + pick % 10;
    s.HighQuality = (pick & 0x80) != 0;
    s.WavOutput = (pick & 0x40) != 0;
    s.NoteFrequency = NoteToFrequency(p.Note);
    BuildProgress quiet;
    BuildInstrument(p, s, out, 1, quiet);
    return 0;
}
