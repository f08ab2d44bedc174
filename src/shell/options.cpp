/*
 * Sorts the command line into options and positional arguments. ParseOptions copies the arguments
 * into an OptionReader, whose Read goes through them once and stops at the first error; Take finds
 * either the reader for an option's value or the flag to set. Readers return "" on success and
 * otherwise the error line, which ends up in ParsedArguments::error. The two Check functions work
 * on the finished Options, once it is known whether the command line renders.
 */
#include "shell/options.h"

#include <charconv>
#include <functional>
#include <optional>

#include "platform/files.h"

namespace {

constexpr int kMostJobs = 4096;
// Every temporary file of the builds under way must be removable by a signal.
static_assert(kMostJobs + 1 <= static_cast<int>(kMostOpenTemporaries));
constexpr int kFewestBufferFrames = 16;
constexpr int kMostBufferFrames = 8192;
constexpr int kMostPolyphony = 256;

// Reads a whole number from lo to hi; nullopt when the text is anything else.
std::optional<int> ReadNumber(const std::string& value, int lo, int hi) {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must use up the whole text, so "4x" is refused; a value too large for an int
    // arrives as an error in ec.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < lo || n > hi) return {};
    return n;
}

// out is written only on success, so a refused value leaves the default in place.
std::string ReadBounded(const std::string& name, const std::string& value, int lo, int hi, int& out) {
    const auto n = ReadNumber(value, lo, hi);
    if (!n) return name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + value + "\"";
    out = *n;
    return "";
}

std::string ReadMidiIn(const std::string& value, Options& o) {
    if (value.empty()) return "--midi-in needs a port name (or none)";
    o.midiIn = value;
    return "";
}

// Reads a job count of 1 or more; "" on success, else the error.
std::string ReadJobs(const std::string& value, Options& o) {
    return ReadBounded("--jobs", value, 1, kMostJobs, o.jobs);
}

std::string ReadKeys(const std::string& value, Options& o) {
    // Set even when the list turns out bad; CheckOptionsForRendering needs to know that the option
    // was there, whatever it held.
    o.keysGiven = true;
    o.keys = ParseKeyList(value);
    return o.keys.error.empty() ? "" : "--keys: " + o.keys.error;
}

class OptionReader {
public:
    OptionReader(int argc, const char* const* argv) {
        // Starts at 1 because Read puts the program's name in front itself.
        for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
    }

    ParsedArguments Read(const char* program) {
        result_.positional.emplace_back(program);
        bool optionsEnded = false;
        // The loop has no increment of its own: next_ moves here and also in Value, when an option
        // takes the following argument.
        for (next_ = 0; next_ < args_.size() && result_.error.empty();) {
            const std::string arg = args_[next_++];
            if (optionsEnded || !IsOption(arg)) {
                result_.positional.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else {
                result_.error = Take(arg);
            }
        }
        return result_;
    }

private:
    // Other arguments with a single dash, such as "-3" or "-?", are left for the positional
    // grammar.
    static bool IsOption(const std::string& arg) {
        return arg.rfind("--", 0) == 0 || arg.rfind("-j", 0) == 0;
    }

    // Handles one option; "" on success, else the error line.
    std::string Take(const std::string& arg) {
        Options& o = result_.options;
        if (arg.rfind("-j", 0) == 0) {
            // "-j4" carries its count in the same argument, while a bare "-j" takes the next one.
            // Anything else after -j is read as a count and refused if it is not one.
            if (arg.size() > 2) return ReadJobs(arg.substr(2), o);
            return Value("-j", [&](const std::string& v) { return ReadJobs(v, o); });
        }
        const std::size_t equals = arg.find('=');
        // "--jobs=4" gives the name "--jobs" and the value "4". Without "=" the position is npos,
        // and substr returns the whole argument as the name.
        const std::string name = arg.substr(0, equals);
        if (const auto read = ValueReader(name, o)) {
            if (equals != std::string::npos) return read(arg.substr(equals + 1));
            return Value(name, read);
        }
        bool* flag = name == "--help"      ? &o.help
                     : name == "--version" ? &o.version
                     : name == "--quiet"   ? &o.quiet
                     : name == "--sfz"     ? &o.sfz
                     : name == "--sf2"     ? &o.sf2
                     : name == "--play"    ? &o.play
                     : name == "--jack"    ? &o.jack
                                           : nullptr;
        if (flag == nullptr) return "unknown option \"" + name + "\" (see kavrilon --help)";
        if (equals != std::string::npos) return name + " takes no value";
        *flag = true;
        return "";
    }

    // The reader of an option that takes a value; empty for other names.
    static std::function<std::string(const std::string&)> ValueReader(const std::string& name, Options& o) {
        if (name == "--jobs") return [&o](const std::string& v) { return ReadJobs(v, o); };
        if (name == "--keys") return [&o](const std::string& v) { return ReadKeys(v, o); };
        if (name == "--midi-in") return [&o](const std::string& v) { return ReadMidiIn(v, o); };
        if (name == "--audio-buffer")
            return [&o](const std::string& v) {
                return ReadBounded("--audio-buffer", v, kFewestBufferFrames, kMostBufferFrames, o.audioBuffer);
            };
        if (name == "--polyphony")
            return [&o](const std::string& v) { return ReadBounded("--polyphony", v, 1, kMostPolyphony, o.polyphony); };
        return {};
    }

    // The option's value is the next argument.
    template <typename Read>
    std::string Value(const std::string& name, Read read) {
        // The next argument is taken as the value whatever it begins with, so after --midi-in even
        // "--jack" is a port name.
        if (next_ >= args_.size()) return name + " needs a value";
        return read(args_[next_++]);
    }

    std::vector<std::string> args_;
    std::size_t next_ = 0;
    ParsedArguments result_;
};

}  // namespace

ParsedArguments ParseOptions(int argc, const char* const* argv) {
    // argc can be 0, and then argv[0] is no usable name, so a fixed one stands in.
    return OptionReader(argc, argv).Read(argc > 0 ? argv[0] : "kavrilon");
}

std::string CheckOptionsForRendering(const Options& o, bool renders) {
    if (o.keysGiven && !renders) return "--keys needs an output name or a wildcard to render";
    // The list holds each note once, so "C-4,C-4" counts as one key and --sfz is refused with it.
    const bool severalKeys = o.keysGiven && o.keys.notes.size() > 1;
    if (o.sfz && !severalKeys) return "--sfz needs --keys with more than one note";
    if (o.sf2 && !severalKeys) return "--sf2 needs --keys with more than one note";
    return "";
}

std::string CheckLiveOptions(const Options& o, bool renders) {
    // The numbers have no flag that says they were given; they count as live options only when
    // they differ from their defaults, so "--polyphony 32" with a render passes.
    const bool live = o.play || o.jack || !o.midiIn.empty() || o.audioBuffer != kDefaultAudioBuffer ||
                      o.polyphony != kLivePolyphony;
    if (live && renders && !o.play) return "--jack, --midi-in, --audio-buffer and --polyphony play live; a render takes none of them";
    return "";
}
