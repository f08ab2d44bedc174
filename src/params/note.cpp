#include "params/note.h"

#include <array>
#include <cmath>

#include "params/instrument_params.h"

double gNoteFrequency = 261.63;

namespace {

// Entry 0 is 440 Hz ("A-"), each next entry the previous times 1.059463094359
// (this decimal, each product rounded to a double as it is stored).
constexpr std::array<double, 12> MakeTable() {
    std::array<double, 12> t{};
    t[0] = 440.0;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 1.059463094359;
    return t;
}

constexpr std::array<double, 12> kNoteFreqTable = MakeTable();

const char* const kFlatNames[12] = {"A-", "Bb", "B-", "C-", "Db", "D-",
                                    "Eb", "E-", "F-", "Gb", "G-", "Ab"};
const char* const kSharpNames[12] = {"A-", "A#", "B-", "C-", "C#", "D-",
                                     "D#", "E-", "F-", "F#", "G-", "G#"};

}  // namespace

double NoteToFrequency(int n) {
    if (n < 0) n = 0;
    const double t = kNoteFreqTable[static_cast<std::size_t>(n % 12)];
    // 2, 4, ..., 2048 for the meaningful notes; higher notes continue the octaves.
    const double m = std::ldexp(1.0, n / 12 + 1);
    const double f = t * m / 32.0;
    return RoundToHundredths(f);
}

double RoundToHundredths(double hz) { return std::nearbyint(hz * 100.0) / 100.0; }

std::string NoteName(int n, bool useFlats) {
    if (n < 0) n = 0;
    const char* const* names = useFlats ? kFlatNames : kSharpNames;
    return names[n % 12];
}

std::string NoteText(int n, bool useFlats) {
    if (n < 0) n = 0;
    return NoteName(n, useFlats) + std::to_string((n + 9) / 12);
}

void UpdateNoteFrequency() { gNoteFrequency = NoteToFrequency(gParams.Note); }
