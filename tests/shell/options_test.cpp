/*
 * Checks how the program's arguments are split into options and positional arguments, and how key
 * lists become note numbers. The parsing tests are mostly tables of cases, run through a helper
 * that builds an argv, calls the parser and hands back its options, positional arguments and error
 * text. Those results then go on to the later stages: the positional arguments to the command line
 * reader, the options to the two checks that decide whether they fit a render or the live
 * keyboard. In all of these an empty string means acceptance, and refusals are matched by a piece
 * of their message, so the rest of the wording may change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/command_line.h"
#include "shell/key_list.h"
#include "shell/options.h"

namespace {

// Puts the program name in front, as main would receive it, so argc is one more than the number of
// args. The array has no closing null pointer, so the parser has to stop at argc. The pointers
// borrow from args, which outlives the call.
ParsedArguments Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"kavrilon"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// Drops the program name that the parser keeps as the first positional argument. The list must not
// be empty, or begin() + 1 would run past its end.
std::vector<std::string> Positional(const ParsedArguments& p) {
    return {p.positional.begin() + 1, p.positional.end()};
}

TEST(ParseOptions, TakesOptionsOutAnywhereAndLeavesThePositionalArguments) {
    // In the expected values, jobs 0 stands for no job count given and an empty keys list for no
    // --keys.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> positional;
        bool help, version, quiet, sfz, sf2;
        int jobs;
        std::vector<int> keys;
    };
    // A leading dash does not by itself make an option: "-5", "-:", "-" and "-?" stay positional,
    // while "-j8" is taken out. A value may follow as the next argument, after "=", or directly
    // after -j.
    const Case cases[] = {
        {{}, {}, false, false, false, false, false, 0, {}},
        {{"--help"}, {}, true, false, false, false, false, 0, {}},
        {{"--version"}, {}, false, true, false, false, false, 0, {}},
        {{"a.kvx", "--quiet", "b.wav"}, {"a.kvx", "b.wav"}, false, false, true, false, false, 0, {}},
        {{"--jobs", "4", "a", "b"}, {"a", "b"}, false, false, false, false, false, 4, {}},
        {{"a", "--jobs=3", "b"}, {"a", "b"}, false, false, false, false, false, 3, {}},
        {{"-j8", "a", "b", "C-4", "-5"}, {"a", "b", "C-4", "-5"}, false, false, false, false, false, 8, {}},
        {{"a", "b", "-j", "2"}, {"a", "b"}, false, false, false, false, false, 2, {}},
        {{"a", "b", "--keys", "C-3..C-4/6", "--sfz", "--sf2"}, {"a", "b"}, false, false, false, true, true, 0,
         {27, 33, 39}},
        {{"--keys=A-4,C-1", "a", "b"}, {"a", "b"}, false, false, false, false, false, 0, {3, 48}},
        // "--" ends the options: what follows is positional, even "--x".
        {{"--quiet", "--", "--x", "--help", "-j2"}, {"--x", "--help", "-j2"}, false, false, true, false, false, 0, {}},
        // The positional grammar's own arguments are not options.
        {{"?"}, {"?"}, false, false, false, false, false, 0, {}},
        {{"-?"}, {"-?"}, false, false, false, false, false, 0, {}},
        {{"/?", "x"}, {"/?", "x"}, false, false, false, false, false, 0, {}},
        {{"x", "y", "-:", "-"}, {"x", "y", "-:", "-"}, false, false, false, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        const ParsedArguments p = Parse(c.args);
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(p.error, "") << where;
        EXPECT_EQ(p.positional.front(), "kavrilon") << where;
        EXPECT_EQ(Positional(p), c.positional) << where;
        EXPECT_EQ(p.options.help, c.help) << where;
        EXPECT_EQ(p.options.version, c.version) << where;
        EXPECT_EQ(p.options.quiet, c.quiet) << where;
        EXPECT_EQ(p.options.sfz, c.sfz) << where;
        EXPECT_EQ(p.options.sf2, c.sf2) << where;
        EXPECT_EQ(p.options.jobs, c.jobs) << where;
        EXPECT_EQ(p.options.keys.notes, c.keys) << where;
    }
}

// The message repeats the spelling that was typed, so "-j" and "--jobs" without a value give
// different texts, and a bad value is quoted.
TEST(ParseOptions, UnknownOptionsAndBadValuesAreOneLineNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Option names are case sensitive, hence the refusal of "--Help". "-j-1" reads all that
    // follows the j as the value, and 99999999999 does not fit a 32-bit int, so it has to be
    // refused rather than wrapped.
    const Case cases[] = {
        {{"--frobnicate", "a", "b"}, "unknown option \"--frobnicate\""},
        {{"a", "--Help"}, "unknown option \"--Help\""},
        {{"--jobs", "0"}, "--jobs needs a number"},
        {{"--jobs", "four"}, "\"four\""},
        {{"-j"}, "-j needs a value"},
        {{"-j-1"}, "\"-1\""},
        {{"--jobs=2x"}, "\"2x\""},
        {{"--jobs", "99999999999"}, "--jobs needs a number"},
        {{"a", "b", "--jobs"}, "--jobs needs a value"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--keys", "C-4,"}, "--keys: "},
        {{"--keys", "H-4"}, "\"H-4\" is not a note"},
    };
    for (const Case& c : cases) {
        const ParsedArguments p = Parse(c.args);
        // An empty error fails here as well, since no expected text is found in it.
        EXPECT_NE(p.error.find(c.says), std::string::npos) << ::testing::PrintToString(c.args) << ": " << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
    EXPECT_NE(Parse({"--x"}).error.find("--help"), std::string::npos);  // points to the help
}

// Taking --quiet, -j2, --keys with its value and --sfz out of the mixed list leaves the four plain
// arguments in their order. The key C-4 differs from the note F-4, so a value left behind among
// the positional arguments would show up in both the count and arg[2].
TEST(ParseOptions, ThePositionalGrammarSeesTheSameArgumentsWithOrWithoutOptions) {
    const std::vector<std::string> plain = {"choir.kvx", "out.wav", "F-4", "-5"};
    const std::vector<std::string> mixed = {"--quiet", "choir.kvx", "-j2", "out.wav", "--keys", "C-4", "F-4",
                                            "--sfz", "-5"};
    for (const auto& args : {plain, mixed}) {
        const ParsedArguments p = Parse(args);
        std::vector<const char*> argv;
        for (const std::string& a : p.positional) argv.push_back(a.c_str());
        const CommandLine cl = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.count, 4);
        EXPECT_EQ(cl.arg[2], "F-4");
        // A missing rate argument reads as 0 and so fails the comparison with 5.
        EXPECT_EQ(RateIndexArgument(cl).value_or(0), 5);
        EXPECT_EQ(ChooseAction(cl), Action::Single);
    }
}

// The second argument says whether files are to be rendered: the same kind of --keys list passes
// with true and is refused with false. A job count and --quiet pass without a render.
TEST(CheckOptionsForRendering, KeysNeedARenderAndMultisamplesNeedSeveralKeys) {
    // Drops the parse error, so the arguments passed in must be well formed for the check to mean
    // anything.
    auto options = [](const std::vector<std::string>& args) { return Parse(args).options; };
    EXPECT_EQ(CheckOptionsForRendering(options({"--keys", "C-3..C-4"}), true), "");
    EXPECT_EQ(CheckOptionsForRendering(options({"--keys", "C-3,C-4", "--sfz", "--sf2"}), true), "");
    EXPECT_EQ(CheckOptionsForRendering(options({"--quiet", "-j3"}), false), "");
    EXPECT_NE(CheckOptionsForRendering(options({"--keys", "C-3"}), false).find("--keys"), std::string::npos);
    EXPECT_NE(CheckOptionsForRendering(options({"--sfz"}), true).find("--sfz"), std::string::npos);
    EXPECT_NE(CheckOptionsForRendering(options({"--keys", "C-3", "--sf2"}), true).find("--sf2"), std::string::npos);
    EXPECT_NE(CheckOptionsForRendering(options({"--keys", "C-3,C-3", "--sfz"}), true).find("--sfz"),
              std::string::npos);  // the same note twice is one key
}

// The values without any option are part of the contract: a buffer of 256, 32 voices of polyphony
// and an empty MIDI port name.
TEST(ParseOptions, TheLiveKeyboardsOptionsAndTheirBounds) {
    const ParsedArguments none = Parse({});
    EXPECT_FALSE(none.options.play);
    EXPECT_FALSE(none.options.jack);
    EXPECT_EQ(none.options.midiIn, "");
    EXPECT_EQ(none.options.audioBuffer, 256);
    EXPECT_EQ(none.options.polyphony, 32);
    // A port name with a space is one argument, and "-6" stays positional among the live options.
    const ParsedArguments all =
        Parse({"--play", "a.kvx", "--jack", "--midi-in", "Digital Piano", "--audio-buffer=64", "--polyphony", "128", "-6"});
    EXPECT_EQ(all.error, "");
    EXPECT_TRUE(all.options.play);
    EXPECT_TRUE(all.options.jack);
    EXPECT_EQ(all.options.midiIn, "Digital Piano");
    EXPECT_EQ(all.options.audioBuffer, 64);
    EXPECT_EQ(all.options.polyphony, 128);
    EXPECT_EQ(Positional(all), (std::vector<std::string>{"a.kvx", "-6"}));
    // The numbers lie just outside the inclusive bounds, 16 to 8192 and 1 to 256. A --midi-in with
    // nothing after it and one with an empty name after "=" get different messages.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"--audio-buffer", "15"}, "--audio-buffer needs a number from 16 to 8192"},
        {{"--audio-buffer", "8193"}, "\"8193\""},
        {{"--polyphony", "0"}, "--polyphony needs a number from 1 to 256"},
        {{"--polyphony=257"}, "\"257\""},
        {{"--midi-in"}, "--midi-in needs a value"},
        {{"--midi-in="}, "--midi-in needs a port name"},
        {{"--jack=yes"}, "--jack takes no value"},
    };
    for (const auto& c : bad) {
        const ParsedArguments p = Parse(c.args);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << ::testing::PrintToString(c.args) << ": " << p.error;
    }
    // They belong to --play and the interactive program, not to a render.
    auto options = [](const std::vector<std::string>& args) { return Parse(args).options; };
    EXPECT_EQ(CheckLiveOptions(options({"--jack", "--midi-in", "none"}), false), "");
    EXPECT_EQ(CheckLiveOptions(options({"--play", "--polyphony", "8"}), false), "");
    EXPECT_EQ(CheckLiveOptions(options({"--quiet", "-j2"}), true), "");
    // The type is spelled out because auto cannot deduce one from nested braces. Each option is
    // tried alone, so none is refused on account of another, and the numbers differ from the
    // defaults 256 and 32.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--jack"}, {"--midi-in", "x"}, {"--audio-buffer", "512"}, {"--polyphony", "8"}}) {
        EXPECT_NE(CheckLiveOptions(options(args), true), "") << ::testing::PrintToString(args);
    }
}

// Notes count semitones from C-1 = 3, twelve to the octave, so C-4 is 3 + 3 * 12 = 39. A range
// starts at its low note and adds the step while it stays within the high one: C-3..C-4/5 gives
// 27, 32, 37, and 42 would pass 39.
TEST(ParseKeyList, ReadsNotesRangesAndSteps) {
    // For flats, 0 means the text used a sharp and 1 a flat.
    struct Case {
        const char* text;
        std::vector<int> notes;
        int flats;  // -1: no accidental
    };
    const Case cases[] = {
        {"C-4", {39}, -1},
        {"C4", {39}, -1},
        {"C-3..C-4/6", {27, 33, 39}, -1},
        {"C-3..D-3", {27, 28, 29}, -1},
        {"C-2..C-6/3,A-6", {15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 72}, -1},
        {"C-3..C-4/5", {27, 32, 37}, -1},  // the step need not reach HIGH
        {"A-4,C-1,A-4", {3, 48}, -1},      // sorted, each once
        {"C-1..B-6/71", {3, 74}, -1},      // the whole keyboard's ends
        {"C#4", {40}, 0},
        {"Ab3..Bb3", {35, 36, 37}, 1},
        {"c-4..c-4", {39}, -1},
    };
    for (const Case& c : cases) {
        const KeyList k = ParseKeyList(c.text);
        EXPECT_EQ(k.error, "") << c.text;
        EXPECT_EQ(k.notes, c.notes) << c.text;
        // An unset choice becomes -1, which keeps it apart from a sharp, whose value is 0.
        EXPECT_EQ(k.useFlats.has_value() ? *k.useFlats : -1, c.flats) << c.text;
    }
}

TEST(ParseKeyList, NamesWhatIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    };
    // B#6 is a well-formed note, but it comes to 75, one above the top key B-6 = 74, so its
    // message differs from that of an unreadable note. A missing end of a range is reported as the
    // empty note "".
    const Case cases[] = {
        {"", "empty"},
        {"C-4,,D-4", "empty item"},
        {",C-4", "empty item"},
        {"X-4", "\"X-4\" is not a note"},
        {"C-7", "\"C-7\" is not a note"},
        {"C-0", "\"C-0\" is not a note"},
        {"C-4x", "\"C-4x\" is not a note"},
        {"C45", "\"C45\" is not a note"},
        {"B#6", "\"B#6\" is outside the keyboard"},
        {"C-4..C-3", "runs downwards"},
        {"C-4..", "\"\" is not a note"},
        {"..C-4", "\"\" is not a note"},
        {"C-3..C-4/0", "\"0\" is not a step"},
        {"C-3..C-4/", "\"\" is not a step"},
        {"C-3..C-4/x", "\"x\" is not a step"},
        {"C-3..C-4/2/3", "is not a step"},
        {"C-3...C-4", "is not a note"},
    };
    for (const Case& c : cases) {
        const KeyList k = ParseKeyList(c.text);
        EXPECT_NE(k.error.find(c.says), std::string::npos) << c.text << ": " << k.error;
        // One bad item empties the whole list: "C-4,,D-4" yields no notes although C-4 and D-4 are
        // valid by themselves.
        EXPECT_TRUE(k.notes.empty()) << c.text;
    }
}

}  // namespace
