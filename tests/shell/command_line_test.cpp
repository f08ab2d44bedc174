/*
 * Checks how the program's arguments are read and understood: the cutting of long ones, note
 * names, sampling rates, the choice of action, output names and the warnings for arguments that
 * are ignored. Most tests run a table of cases through one function, by way of Parse where it
 * needs a whole command line. No case opens a file, so the names in the tables need not exist.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/command_line.h"

namespace {

CommandLine Parse(std::vector<std::string> args) {
    std::vector<const char*> argv = {"kavrilon"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(ParseNote, FollowsTheNoteGrammar) {
    // Notes count semitones from C-1, which is 3: A-4 is 3 + 3 * 12 + 9 = 48 and Ab3 is 3 + 2 * 12
    // + 8 = 35. Cb1 stays at 3 instead of falling to 2. A result of 0 means not a note. The flats
    // flag becomes 1 for a flat and 0 for a sharp, even when the octave is then refused, as in
    // C#7.
    struct Case { const char* text; int note; int flatsAfter; };  // -1: unchanged
    const Case cases[] = {
        {"C-4", 39, -1}, {"A-4", 48, -1}, {"Ab3", 35, 1}, {"C#5", 52, 0}, {"c#5", 52, 0},
        {"Cb1", 3, 1},   {"C-1", 3, -1},  {"A-0", 0, -1}, {"C-7", 0, -1}, {"C-0", 0, -1},
        {"C#7", 0, 0},   {"C4", 39, -1},  {"AB3", 0, -1}, {"H-4", 0, -1}, {"C", 0, -1},
        {"", 0, -1},     {"-5", 0, -1},   {"/5", 0, -1},  {"B-6", 74, -1}, {"C#", 0, 0},
        {"Fb2", 19, 1},  {"g-2", 22, -1}, {"5", 0, -1},
    };
    for (const Case& c : cases) {
        // Neither a sharp nor a flat stores 7, so a flag that was left alone can be told from one
        // that was written.
        std::uint8_t flats = 7;
        EXPECT_EQ(ParseNote(c.text, flats), c.note) << c.text;
        EXPECT_EQ(flats, c.flatsAfter < 0 ? 7 : c.flatsAfter) << c.text;
    }
}

TEST(RateIndexArgument, TakesTheSecondCharacterOfTheRateArgument) {
    // The index is the character after the sign, counted from '0'. The colon follows '9' in ASCII
    // and so means 10, while the semicolon after it is refused. The rate must be the last of three
    // or four arguments: with five, or with the note behind it, there is none.
    struct Case { std::vector<std::string> args; int index; };  // 0: no rate
    const Case cases[] = {
        {{"x", "y", "C-4", "-5"}, 5},  {{"x", "y", "C-4", "/5"}, 5}, {{"x", "y", "-:"}, 10},
        {{"x", "y", "-1"}, 1},         {{"x", "y", "C-4", "-9"}, 9}, {{"x", "y", "-0"}, 0},
        {{"x", "y", "5"}, 0},          {{"x", "y", "C-4", "5"}, 0},  {{"x", "y", "C-4", "-;"}, 0},
        {{"x", "y", "C-4", "-"}, 0},   {{"x", "y"}, 0},              {{"x", "y", "C-4", "-5", "z"}, 0},
        {{"x", "y", "-5", "C-4"}, 0},
    };
    for (const Case& c : cases) {
        const auto rate = RateIndexArgument(Parse(c.args));
        EXPECT_EQ(rate.value_or(0), c.index) << ::testing::PrintToString(c.args);
    }
}

TEST(ChooseAction, SelectsByCountHelpArgumentsAndWildcards) {
    // Help counts only as the sole argument. After that a wildcard in the first argument means a
    // batch, and otherwise the count decides: one argument opens the interactive mode with that
    // file, two or more render it. /H is no help request but a file name.
    struct Case { std::vector<std::string> args; Action action; };
    const Case cases[] = {
        {{}, Action::Interactive},
        {{"?"}, Action::Usage},
        {{"/?"}, Action::Usage},
        {{"-?"}, Action::Usage},
        {{"/?", "out"}, Action::Batch},  // not help with two arguments; "?" is a wildcard
        {{"choir.kvx"}, Action::InteractiveWithFile},
        {{"*.kvx"}, Action::Batch},
        {{"dir/choir?.kvx"}, Action::Batch},
        {{"*.kvx", "out"}, Action::Batch},
        {{"choir.kvx", "out.wav"}, Action::Single},
        {{"choir.kvx", "out.wav", "C-4", "-5", "extra"}, Action::Single},
        {{"/H"}, Action::InteractiveWithFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseAction(Parse(c.args)), c.action) << ::testing::PrintToString(c.args);
    }
}

TEST(ReadCommandLine, CutsTheFirstFourArgumentsToFiftyCharacters) {
    const std::string fifty(50, 'a');
    const std::string sixty(60, 'b');
    // Exactly fifty characters pass untouched, so only the second argument is listed as cut, and
    // it is listed in full. The fifth and sixth arguments still count.
    const CommandLine cl = Parse({fifty, sixty, "C-4", "-5", "five", "six"});
    EXPECT_EQ(cl.count, 6);
    EXPECT_EQ(cl.arg[0], fifty);
    EXPECT_EQ(cl.arg[1], sixty.substr(0, 50));
    EXPECT_EQ(cl.wholeSecond, sixty);  // the single rendering's output name uses it whole
    ASSERT_EQ(cl.cut.size(), 1u);
    EXPECT_EQ(cl.cut[0], sixty);
    // Without arguments the first entry reads as an empty string, so it can be looked at before
    // the count is checked.
    EXPECT_EQ(Parse({}).arg[0], "");
}

TEST(OutputNames, BuildFromTheSecondArgument) {
    EXPECT_EQ(SingleOutputName("out.abc", true), "out.wav");
    EXPECT_EQ(SingleOutputName("out.abc", false), "out.smp");
    EXPECT_EQ(SingleOutputName("out", true), "out.wav");
    // A dot in a directory name does not begin an extension; only the last part of the path is
    // searched for one.
    EXPECT_EQ(SingleOutputName("dir.v2/out", true), "dir.v2/out.wav");
    // Backslashes become slashes, and the old extension is replaced whatever its case.
    EXPECT_EQ(SingleOutputName("dir\\sub\\choir_4.WAV", true), "dir/sub/choir_4.wav");
    EXPECT_EQ(SingleOutputName("a.b.c", true), "a.b.wav");

    EXPECT_EQ(BatchOutputDirectory(""), "");
    // A lone separator counts as no directory at all; other names end in exactly one slash,
    // whether or not they came with one.
    EXPECT_EQ(BatchOutputDirectory("\\"), "");
    EXPECT_EQ(BatchOutputDirectory("/"), "");
    EXPECT_EQ(BatchOutputDirectory("x"), "x/");
    EXPECT_EQ(BatchOutputDirectory("wavs"), "wavs/");
    EXPECT_EQ(BatchOutputDirectory("C:\\WAVS\\"), "C:/WAVS/");
    EXPECT_EQ(BatchOutputDirectory("out/dir"), "out/dir/");
}

// A note or rate argument that does not parse is still ignored, with one
// warning each saying what is rendered instead.
TEST(IgnoredArgumentWarnings, OneLineForEachArgumentThatDoesNotParse) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> warnings;
    };
    // When both arguments fail, the warning about the note comes before the one about the rate.
    const std::string noteX = "note \"X-4\" not understood (a name such as C-4, Ab3 or C#5, octaves 1 to 6); "
                              "rendering the file's own note";
    const std::string rateZ = "sampling rate \"-z\" not understood (-1 to -9 or -:); rendering at 44100 Hz";
    const Case cases[] = {
        {{"a", "b"}, {}},
        {{"a", "b", "C-4"}, {}},
        {{"a", "b", "-5"}, {}},  // three arguments: a rate, no note
        {{"a", "b", "C-4", "/:"}, {}},
        {{"a", "b", "X-4"}, {noteX}},
        {{"a", "b", "-z"}, {rateZ}},
        {{"a", "b", "X-4", "-z"}, {noteX, rateZ}},
        {{"a", "b", "C-4", "5"}, {"sampling rate \"5\" not understood (-1 to -9 or -:); rendering at 44100 Hz"}},
        {{"a", "b", "A-0", "-5"}, {"note \"A-0\" not understood (a name such as C-4, Ab3 or C#5, octaves 1 to 6); "
                                   "rendering the file's own note"}},
    };
    for (const Case& c : cases) {
        // The 44100 passed here is the rate in use, which the warning must quote.
        EXPECT_EQ(IgnoredArgumentWarnings(Parse(c.args), 44100), c.warnings) << c.args.size();
    }
}

}  // namespace
