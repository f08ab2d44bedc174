#include "shell/options.h"

#include <charconv>

#include "platform/files.h"

namespace {

constexpr int kMostJobs = 4096;
// Every temporary file of the builds under way must be removable by a signal.
static_assert(kMostJobs + 1 <= static_cast<int>(kMostOpenTemporaries));

// Reads a job count of 1 or more; "" on success, else the error.
std::string ReadJobs(const std::string& value, Options& o) {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < 1 || n > kMostJobs) {
        return "--jobs needs a number from 1 to " + std::to_string(kMostJobs) + ", not \"" + value + "\"";
    }
    o.jobs = n;
    return "";
}

std::string ReadKeys(const std::string& value, Options& o) {
    o.keysGiven = true;
    o.keys = ParseKeyList(value);
    return o.keys.error.empty() ? "" : "--keys: " + o.keys.error;
}

class OptionReader {
public:
    OptionReader(int argc, const char* const* argv) {
        for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
    }

    ParsedArguments Read(const char* program) {
        result_.positional.emplace_back(program);
        bool optionsEnded = false;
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
    static bool IsOption(const std::string& arg) {
        return arg.rfind("--", 0) == 0 || arg.rfind("-j", 0) == 0;
    }

    // Handles one option; "" on success, else the error line.
    std::string Take(const std::string& arg) {
        Options& o = result_.options;
        if (arg.rfind("-j", 0) == 0) {
            if (arg.size() > 2) return ReadJobs(arg.substr(2), o);
            return Value("-j", [&](const std::string& v) { return ReadJobs(v, o); });
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "--jobs" || name == "--keys") {
            auto read = [&](const std::string& v) { return name == "--jobs" ? ReadJobs(v, o) : ReadKeys(v, o); };
            if (equals != std::string::npos) return read(arg.substr(equals + 1));
            return Value(name, read);
        }
        bool* flag = name == "--help"      ? &o.help
                     : name == "--version" ? &o.version
                     : name == "--quiet"   ? &o.quiet
                     : name == "--sfz"     ? &o.sfz
                     : name == "--sf2"     ? &o.sf2
                                           : nullptr;
        if (flag == nullptr) return "unknown option \"" + name + "\" (see kavrilon --help)";
        if (equals != std::string::npos) return name + " takes no value";
        *flag = true;
        return "";
    }

    // The option's value is the next argument.
    template <typename Read>
    std::string Value(const std::string& name, Read read) {
        if (next_ >= args_.size()) return name + " needs a value";
        return read(args_[next_++]);
    }

    std::vector<std::string> args_;
    std::size_t next_ = 0;
    ParsedArguments result_;
};

}  // namespace

ParsedArguments ParseOptions(int argc, const char* const* argv) {
    return OptionReader(argc, argv).Read(argc > 0 ? argv[0] : "kavrilon");
}

std::string CheckOptionsForRendering(const Options& o, bool renders) {
    if (o.keysGiven && !renders) return "--keys needs an output name or a wildcard to render";
    const bool severalKeys = o.keysGiven && o.keys.notes.size() > 1;
    if (o.sfz && !severalKeys) return "--sfz needs --keys with more than one note";
    if (o.sf2 && !severalKeys) return "--sf2 needs --keys with more than one note";
    return "";
}
