// The command line: "kavrilon [file1.kvx [file2 [note [-smprate]]]]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t kArgumentLength = 50;

struct CommandLine {
    int count = 0;                  // the true argument count, also above four
    std::string arg[4];             // the first four, each cut to 50 characters; "" when absent
    std::string wholeSecond;        // the second argument uncut (the single rendering's output name)
    std::vector<std::string> cut;   // arguments that were longer than 50 characters, uncut
};

CommandLine ReadCommandLine(int argc, const char* const* argv);

enum class Action {
    Interactive,          // no arguments
    Usage,                // "/?", "?" or "-?" as the only argument
    InteractiveWithFile,  // one argument: open it, then interactive mode
    Batch,                // the first argument holds a wildcard
    Single,               // two or more arguments, no wildcard
};

Action ChooseAction(const CommandLine& cl);

// Note names such as "C-4", "Ab3", "C#5"; 0 stands for no note. A sharp sets
// useFlats to 0 and a flat to 1, whether or not the note is valid afterwards.
int ParseNote(const std::string& text, std::uint8_t& useFlats);

// The sampling-rate index chosen by the rate argument ("-5", "/:"), if any.
std::optional<int> RateIndexArgument(const CommandLine& cl);

// One warning for each note or rate argument that does not parse, saying
// what is rendered instead (the file's own note, the configured rate).
std::vector<std::string> IgnoredArgumentWarnings(const CommandLine& cl, std::int32_t configuredRate);

// ".wav" or ".smp", by the output format.
const char* SampleExtension(bool wav);

// file2 without its extension, and with ".wav" or ".smp".
std::string SingleOutputBase(const std::string& file2);
std::string SingleOutputName(const std::string& file2, bool wav);

// The batch's output directory from file2 ("" for the current directory).
std::string BatchOutputDirectory(const std::string& file2);
