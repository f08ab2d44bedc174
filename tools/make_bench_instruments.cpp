// Writes the instruments of the start-up benchmark (bench/startup.sh) into a
// directory:
//   make_bench_instruments DIR
// short.kvx   the cleared instrument (one sine voice) sounding for 0.1 s;
// sines32.kvx 32 sine-table voices, each with its own attack and decay, for
//             6.25 s (bench/sines32.csd is the same work for Csound).
#include <cstdio>
#include <string>

#include "params/instrument_params.h"
#include "params/param_file.h"

namespace {

// Sound length in 1/65536 of 25 seconds.
constexpr int kShortLength = 262;    // 0.0999 s
constexpr int kSinesLength = 16384;  // 6.25 s

void Short(InstrumentParams& p) {
    SetInstrumentName(p, "0.1 s of one sine");
    p.SoundLength = kShortLength;
}

void Sines32(InstrumentParams& p) {
    SetInstrumentName(p, "32 sine voices with envelopes");
    p.VoiceCount = 32;
    for (int v = 0; v < kMaxVoices; ++v) {
        p.Harmonics[v][0] = 255;
        p.VoiceDetune[v] = static_cast<std::int16_t>(2000 * v - 31000);
        p.VoiceAttack[v] = static_cast<std::uint16_t>(2000 + 250 * v);  // 61..297 ms
        p.VoiceDecay[v] = static_cast<std::uint16_t>(4000 + 200 * v);
    }
    p.SoundLength = kSinesLength;
}

bool Write(const std::string& path, void (*edit)(InstrumentParams&)) {
    ClearAllParams();
    edit(gParams);
    if (SaveParams(path)) return true;
    std::fprintf(stderr, "make_bench_instruments: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_instruments DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Write(dir + "/short.kvx", Short) && Write(dir + "/sines32.kvx", Sines32);
    return ok ? 0 : 1;
}
