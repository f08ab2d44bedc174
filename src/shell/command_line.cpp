/*
 * Interprets the program's arguments. ReadCommandLine stores them, ChooseAction picks the mode
 * from their number and the first one, and the parsers read the note and sampling rate on demand.
 * Bad notes and rates are not errors here: the parsers report no value, and
 * IgnoredArgumentWarnings repeats their tests to word the messages, so the two must agree on which
 * argument is which.
 */
#include "shell/command_line.h"

#include <cctype>
#include <cstring>

#include "platform/files.h"

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    cl.count = argc > 1 ? argc - 1 : 0;
    // Only four arguments are stored, while count keeps the true number, so code indexing arg must
    // not rely on count alone.
    for (int i = 0; i < 4 && i < cl.count; ++i) {
        const std::string a = argv[i + 1];
        cl.arg[i] = a.substr(0, kArgumentLength);
        if (a.size() > kArgumentLength) cl.cut.push_back(a);
    }
    if (cl.count >= 2) cl.wholeSecond = argv[2];
    return cl;
}

Action ChooseAction(const CommandLine& cl) {
    if (cl.count == 0) return Action::Interactive;
    const std::string& first = cl.arg[0];
    if (cl.count == 1) {
        // Help is recognised only as the sole argument; with a second argument the same text
        // counts as a file name.
        if (first == "/?" || first == "?" || first == "-?") return Action::Usage;
        if (HasWildcard(first)) return Action::Batch;
        return Action::InteractiveWithFile;
    }
    return HasWildcard(first) ? Action::Batch : Action::Single;
}

int ParseNote(const std::string& text, std::uint8_t& useFlats) {
    if (text.size() < 2) return 0;
    static const char kLetters[] = "CDEFGAB";
    static const int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    // strchr would also match the string's closing zero, so a zero character is ruled out first.
    const char* found = letter != '\0' ? std::strchr(kLetters, letter) : nullptr;
    if (found == nullptr) return 0;
    int semitone = kSemitones[found - kLetters];
    std::size_t octavePos = 1;
    if (text[1] == '#') {
        semitone += 1;
        useFlats = 0;
        octavePos = 2;
    } else if (text[1] == 'b') {
        useFlats = 1;
        if (semitone != 0) semitone -= 1;
        octavePos = 2;
    } else if (text[1] == '-') {
        octavePos = 2;
    }
    if (octavePos >= text.size()) return 0;
    const char octave = text[octavePos];
    if (octave < '1' || octave > '6') return 0;
    // C-4 gives 0 + 48 = 48 and returns 39; Ab3 gives 8 + 36 = 44 and returns 35. Valid notes run
    // from 3 (C-1) to 75 (B#6), so 0 is free to mean no note.
    const int v = (semitone + 12 * (octave - '0')) % 256;
    return v == 0 ? 0 : v - 9;
}

std::optional<int> RateIndexArgument(const CommandLine& cl) {
    const std::string* rate = nullptr;
    if (cl.count == 4) rate = &cl.arg[3];
    if (cl.count == 3) rate = &cl.arg[2];
    if (rate == nullptr || rate->size() < 2 || ((*rate)[0] != '-' && (*rate)[0] != '/')) {
        return std::nullopt;
    }
    const char c = (*rate)[1];
    // The colon follows 9 in ASCII, so "-:" yields 10 as a single character. Anything after it is
    // ignored.
    if (c < '1' || c > ':') return std::nullopt;
    return c - '0';
}

namespace {

bool LooksLikeRate(const std::string& arg) { return !arg.empty() && (arg[0] == '-' || arg[0] == '/'); }

}  // namespace

std::vector<std::string> IgnoredArgumentWarnings(const CommandLine& cl, std::int32_t configuredRate) {
    std::vector<std::string> warnings;
    if (cl.count < 3) return warnings;
    // With exactly three arguments the third may be a note or a rate, and a leading - or / marks
    // the rate. From four on, the third is the note.
    const bool noteGiven = cl.count >= 4 || !LooksLikeRate(cl.arg[2]);
    std::uint8_t flats = 0;
    // The flats choice goes to a local variable, so this check changes no setting.
    if (noteGiven && ParseNote(cl.arg[2], flats) == 0) {
        warnings.push_back("note \"" + cl.arg[2] +
                           "\" not understood (a name such as C-4, Ab3 or C#5, octaves 1 to 6); "
                           "rendering the file's own note");
    }
    // Beyond four arguments no rate is looked for, as in RateIndexArgument, so none is reported.
    const std::string* rate = cl.count == 4 ? &cl.arg[3] : (noteGiven ? nullptr : &cl.arg[2]);
    if (rate != nullptr && !RateIndexArgument(cl)) {
        warnings.push_back("sampling rate \"" + *rate + "\" not understood (-1 to -9 or -:); rendering at " +
                           std::to_string(configuredRate) + " Hz");
    }
    return warnings;
}

const char* SampleExtension(bool wav) { return wav ? ".wav" : ".smp"; }

std::string SingleOutputBase(const std::string& file2) { return DropExtension(NormalizeSeparators(file2)); }

std::string SingleOutputName(const std::string& file2, bool wav) {
    return SingleOutputBase(file2) + SampleExtension(wav);
}

std::string BatchOutputDirectory(const std::string& file2) {
    std::string dir = NormalizeSeparators(file2);
    // The closing slash marks the last name as a directory: "out" is passed on as "out/". An empty
    // file2 becomes just "/" and is caught by the length test below.
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (dir.size() < 2) return "";
    return DirectoryPart(dir);
}
