/*
 * Checks what a single or a batch command line is planned to render, without rendering it: output
 * names, notes, instrument names and failures. The tests save parameter files into a scratch
 * directory by way of the global parameter set, parse an argument list and hand it to PlanSingle
 * or PlanBatch. The plan that comes back is an ordered list of steps, where a step carries either
 * a failure text or an index into the builds; Calls and Failures take the two kinds apart.
 * Settings and parameters are global, so the fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/files.h"
#include "shell/command_line_render.h"
#include "support/scratch_dir.h"

namespace {

struct Call {
    std::string output;
    int note;
    std::string name;
};

// What the plan would render, build by build.
std::vector<Call> Calls(const RenderPlan& plan) {
    std::vector<Call> calls;
    for (const RenderPlan::Step& step : plan.steps) {
        // The build index is used only for a step without a failure text, since a failed step adds
        // no build to look up.
        if (!step.failure.empty()) continue;
        const PlannedBuild& b = plan.builds[step.build];
        // The note comes from ParamsToRender, which applies the planned note, while b.params is
        // the set as loaded: in the keys test below the first gives 27 and the second still 44.
        calls.push_back({b.output, b.ParamsToRender().Note, InstrumentNameText(*b.params)});
    }
    return calls;
}

std::vector<std::string> Failures(const RenderPlan& plan) {
    std::vector<std::string> lines;
    for (const RenderPlan::Step& step : plan.steps) {
        if (!step.failure.empty()) lines.push_back(step.failure);
    }
    return lines;
}

CommandLine Parse(std::vector<std::string> args) {
    // The first entry stands for the program name. The other pointers borrow from args, which
    // lives until ReadCommandLine has returned.
    std::vector<const char*> argv = {"kavrilon"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

class CommandLineRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed because a test may change a setting, as the first one does when it turns
        // WavOutput off.
        gSettings = Settings{};
        ClearAllParams();
    }
    void MakeInstrument(const std::string& file, const std::string& name, int note) {
        // SaveParams is given only a path and writes the global set, so the set is cleared first
        // to keep an earlier instrument's values out of the file. It is cleared again afterwards
        // so that a plan can get the name and note only by loading the file.
        ClearAllParams();
        SetInstrumentName(gParams, name);
        gParams.Note = static_cast<std::uint8_t>(note);
        ASSERT_TRUE(SaveParams(dir.Path(file)));
        ClearAllParams();
    }
    ScratchDir dir;
};

TEST_F(CommandLineRenderTest, SingleRenderingTriesTheKvxNameAndSetsTheNote) {
    MakeInstrument("choir.kvx", "Choir", 44);
    // The note is passed twice, as the text C-5 and as the number 51 (C-4 is 39, plus 12
    // semitones). The file itself holds 44, so a result of 51 shows that the argument won.
    RenderPlan plan = PlanSingle(Parse({dir.Path("choir"), dir.Path("out.abc"), "C-5"}), 51);
    std::vector<Call> calls = Calls(plan);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output, dir.Path("out.wav"));
    EXPECT_EQ(calls[0].note, 51);
    EXPECT_EQ(calls[0].name, "Choir");
    // The frequency has to follow the overriding note too, not the note stored in the file.
    EXPECT_DOUBLE_EQ(plan.builds[0].settings.NoteFrequency, NoteToFrequency(51));
    EXPECT_TRUE(Failures(plan).empty());

    // Note 0 keeps the file's own note; .smp when WavOutput is off.
    gSettings.WavOutput = 0;
    calls = Calls(PlanSingle(Parse({dir.Path("choir.kvx"), dir.Path("out")}), 0));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output, dir.Path("out.smp"));
    EXPECT_EQ(calls[0].note, 44);
}

TEST_F(CommandLineRenderTest, SingleRenderingOfAMissingFileRendersNothingAndReportsIt) {
    const RenderPlan plan = PlanSingle(Parse({dir.Path("nothing"), dir.Path("out.wav")}), 0);
    EXPECT_TRUE(plan.builds.empty());
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(Failures(plan).size(), 1u);
    EXPECT_NE(Failures(plan)[0].find("nothing"), std::string::npos);
}

TEST_F(CommandLineRenderTest, ALongFirstArgumentIsCutAndTheFailureSaysSo) {
    // The file name alone has 74 characters, so the path passes the limit of 50 wherever the
    // scratch directory lies.
    const std::string longName = dir.Path(std::string(70, 'q') + ".kvx");
    const RenderPlan plan = PlanSingle(Parse({longName, dir.Path("out.wav")}), 0);
    EXPECT_TRUE(plan.builds.empty());
    ASSERT_EQ(Failures(plan).size(), 1u);
    EXPECT_NE(Failures(plan)[0].find("cut to 50 characters"), std::string::npos);
}

TEST_F(CommandLineRenderTest, BatchVisitsMatchesInNameOrderCaseInsensitively) {
    // Created before a.kvx, so that creation order cannot pass for name order. The upper-case
    // extension must still match *.kvx.
    MakeInstrument("b.KVX", "B", 40);
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument(".hidden.kvx", "Hidden", 42);
    // A valid parameter file that only the pattern keeps out.
    MakeInstrument("c.txt", "C", 43);
    ASSERT_TRUE(MakeDirectory(dir.Path("sub.kvx")));  // a directory is skipped without a failure
    ASSERT_TRUE(WriteFileAtomically(dir.Path("short.kvx"), "KVX", 3));  // fails with its reason
    const std::string out = dir.Path("wavs");
    const RenderPlan plan = PlanBatch(Parse({dir.Path("*.kvx"), out, "A-4"}), 48);
    const std::vector<Call> calls = Calls(plan);
    ASSERT_EQ(calls.size(), 3u);
    // The dot sorts before the letters. Unlike in a shell, the wildcard also matches a name that
    // begins with a dot.
    EXPECT_EQ(calls[0].name, "Hidden");
    EXPECT_EQ(calls[1].name, "A");
    EXPECT_EQ(calls[2].name, "B");
    EXPECT_EQ(calls[0].output, out + "/.hidden.wav");
    EXPECT_EQ(calls[1].output, out + "/a.wav");
    EXPECT_EQ(calls[2].output, out + "/b.wav");
    for (const Call& c : calls) EXPECT_EQ(c.note, 48);
    // Planning alone creates the output directory: it did not exist before and nothing has been
    // rendered.
    EXPECT_TRUE(FileExists(out));
    ASSERT_EQ(Failures(plan).size(), 1u);
    EXPECT_NE(Failures(plan)[0].find("short.kvx: cannot load parameter file: its size is 3 bytes, not 17002 or 16487"),
              std::string::npos)
        << Failures(plan)[0];
    // The failure stands in name order among the builds: after b.KVX.
    EXPECT_FALSE(plan.steps.back().failure.empty());
}

TEST_F(CommandLineRenderTest, EachBatchFileKeepsItsOwnNoteWithoutANoteArgument) {
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument("b.kvx", "B", 60);
    const std::vector<Call> calls = Calls(PlanBatch(Parse({dir.Path("?.kvx"), dir.Path("out")}), 0));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].note, 41);
    EXPECT_EQ(calls[1].note, 60);
}

// An output directory that already exists is no failure, whereas a pattern without a match gives
// no builds and exactly one failure.
TEST_F(CommandLineRenderTest, BatchIntoAnExistingDirectoryAndWithNoMatches) {
    ASSERT_TRUE(MakeDirectory(dir.Path("out")));
    MakeInstrument("a.kvx", "A", 41);
    RenderPlan plan = PlanBatch(Parse({dir.Path("*.kvx"), dir.Path("out")}), 0);
    EXPECT_EQ(plan.builds.size(), 1u);
    EXPECT_TRUE(Failures(plan).empty());

    plan = PlanBatch(Parse({dir.Path("*.none"), dir.Path("out")}), 0);
    EXPECT_TRUE(plan.builds.empty());
    EXPECT_EQ(Failures(plan).size(), 1u);
    plan = PlanBatch(Parse({dir.Path("missing-dir/*.kvx")}), 0);
    EXPECT_TRUE(plan.builds.empty());
}

TEST_F(CommandLineRenderTest, KeysGiveOneBuildPerNoteNamedByKeyNumber) {
    MakeInstrument("choir.kvx", "Choir", 44);
    RenderPlan plan = PlanSingle(Parse({dir.Path("choir"), dir.Path("out.wav"), "A-4"}), 48, {27, 33, 39});
    std::vector<Call> calls = Calls(plan);
    ASSERT_EQ(calls.size(), 3u);
    // The number in the name is the note less 3: notes 27, 33 and 39 give keys 24, 30 and 36.
    const char* const names[] = {"out24.wav", "out30.wav", "out36.wav"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].output, dir.Path(names[i]));
        EXPECT_EQ(calls[i].note, 27 + 6 * static_cast<int>(i));  // the keys win over the note argument
        EXPECT_DOUBLE_EQ(plan.builds[i].settings.NoteFrequency, NoteToFrequency(calls[i].note));
    }
    ASSERT_EQ(plan.instruments.size(), 1u);
    // The base is the output name before the key number and the extension are added.
    EXPECT_EQ(plan.instruments[0].base, dir.Path("out"));
    EXPECT_EQ(plan.instruments[0].builds.size(), 3u);
    EXPECT_EQ(plan.builds[0].params, plan.builds[2].params);  // one loaded set, copied per build
    // The loaded set keeps the file's own note, so the builds can share it although each one
    // renders another note.
    EXPECT_EQ(plan.builds[0].params->Note, 44);
    EXPECT_EQ(plan.builds[0].sample, 3);  // keys left from this one upwards
    EXPECT_EQ(plan.builds[2].sample, 1);

    // A list of one note keeps the plain name.
    calls = Calls(PlanSingle(Parse({dir.Path("choir"), dir.Path("out.wav")}), 0, {27}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output, dir.Path("out.wav"));
    EXPECT_EQ(calls[0].note, 27);
}

TEST_F(CommandLineRenderTest, ABatchRendersEveryInstrumentAtEveryKey) {
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument("b.kvx", "B", 42);
    const std::string out = dir.Path("out");
    // Notes 3 and 74 are C-1 and B-6, the two ends of the range that note names reach, and become
    // keys 0 and 71.
    const RenderPlan plan = PlanBatch(Parse({dir.Path("*.kvx"), out}), 0, {3, 74});
    const std::vector<Call> calls = Calls(plan);
    ASSERT_EQ(calls.size(), 4u);
    // Keys vary fastest: both builds of a come before the first of b.
    EXPECT_EQ(calls[0].output, out + "/a0.wav");
    EXPECT_EQ(calls[1].output, out + "/a71.wav");
    EXPECT_EQ(calls[2].output, out + "/b0.wav");
    EXPECT_EQ(calls[3].name, "B");
    ASSERT_EQ(plan.instruments.size(), 2u);
    EXPECT_EQ(plan.instruments[1].base, out + "/b");
    EXPECT_EQ(plan.instruments[1].name, "B");
}

}  // namespace
