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

// Records what would be rendered instead of rendering it.
class FakeRenderer {
public:
    RenderFunction Function() {
        return [this](const std::string& output, bool& abort) {
            calls.push_back({output, gParams.Note, InstrumentNameText(gParams)});
            if (abortAfter > 0 && static_cast<int>(calls.size()) == abortAfter) abort = true;
            return failWith;
        };
    }
    std::vector<Call> calls;
    int abortAfter = 0;
    std::string failWith;
};

CommandLine Parse(std::vector<std::string> args) {
    std::vector<const char*> argv = {"kavrilon"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

class CommandLineRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSettings = Settings{};
        ClearAllParams();
    }
    void MakeInstrument(const std::string& file, const std::string& name, int note) {
        ClearAllParams();
        SetInstrumentName(gParams, name);
        gParams.Note = static_cast<std::uint8_t>(note);
        ASSERT_TRUE(SaveParams(dir.Path(file)));
        ClearAllParams();
    }
    ScratchDir dir;
    FakeRenderer fake;
};

TEST_F(CommandLineRenderTest, SingleRenderingTriesTheKvxNameAndSetsTheNote) {
    MakeInstrument("choir.kvx", "Choir", 44);
    RenderReport r = RenderSingle(Parse({dir.Path("choir"), dir.Path("out.abc"), "C-5"}), 51,
                                  fake.Function());
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].output, dir.Path("out.wav"));
    EXPECT_EQ(fake.calls[0].note, 51);
    EXPECT_EQ(fake.calls[0].name, "Choir");
    EXPECT_DOUBLE_EQ(gNoteFrequency, NoteToFrequency(51));
    EXPECT_TRUE(r.failures.empty());

    // Note 0 keeps the file's own note; .smp when WavOutput is off.
    gSettings.WavOutput = 0;
    fake.calls.clear();
    RenderSingle(Parse({dir.Path("choir.kvx"), dir.Path("out")}), 0, fake.Function());
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].output, dir.Path("out.smp"));
    EXPECT_EQ(fake.calls[0].note, 44);
}

TEST_F(CommandLineRenderTest, SingleRenderingOfAMissingFileRendersNothingAndReportsIt) {
    RenderReport r = RenderSingle(Parse({dir.Path("nothing"), dir.Path("out.wav")}), 0, fake.Function());
    EXPECT_TRUE(fake.calls.empty());
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("nothing"), std::string::npos);
}

TEST_F(CommandLineRenderTest, ALongFirstArgumentIsCutAndTheFailureSaysSo) {
    const std::string longName = dir.Path(std::string(70, 'q') + ".kvx");
    RenderReport r = RenderSingle(Parse({longName, dir.Path("out.wav")}), 0, fake.Function());
    EXPECT_TRUE(fake.calls.empty());
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("cut to 50 characters"), std::string::npos);
}

TEST_F(CommandLineRenderTest, BatchVisitsMatchesInNameOrderCaseInsensitively) {
    MakeInstrument("b.KVX", "B", 40);
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument(".hidden.kvx", "Hidden", 42);
    MakeInstrument("c.txt", "C", 43);
    ASSERT_TRUE(MakeDirectory(dir.Path("sub.kvx")));  // a directory is skipped without a failure
    ASSERT_TRUE(WriteFileAtomically(dir.Path("short.kvx"), "KVX", 3));  // fails with its reason
    const std::string out = dir.Path("wavs");
    RenderReport r = RenderBatch(Parse({dir.Path("*.kvx"), out, "A-4"}), 48, fake.Function());
    ASSERT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[0].name, "Hidden");
    EXPECT_EQ(fake.calls[1].name, "A");
    EXPECT_EQ(fake.calls[2].name, "B");
    EXPECT_EQ(fake.calls[0].output, out + "/.hidden.wav");
    EXPECT_EQ(fake.calls[1].output, out + "/a.wav");
    EXPECT_EQ(fake.calls[2].output, out + "/b.wav");
    for (const Call& c : fake.calls) EXPECT_EQ(c.note, 48);
    EXPECT_TRUE(FileExists(out));
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("short.kvx: cannot load parameter file: its size is 3 bytes, not 17002 or 16487"),
              std::string::npos)
        << r.failures[0];
}

TEST_F(CommandLineRenderTest, EachBatchFileKeepsItsOwnNoteWithoutANoteArgument) {
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument("b.kvx", "B", 60);
    RenderBatch(Parse({dir.Path("?.kvx"), dir.Path("out")}), 0, fake.Function());
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].note, 41);
    EXPECT_EQ(fake.calls[1].note, 60);
}

TEST_F(CommandLineRenderTest, BatchStopsAfterTheCancelledFile) {
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument("b.kvx", "B", 42);
    MakeInstrument("c.kvx", "C", 43);
    fake.abortAfter = 2;
    RenderReport r = RenderBatch(Parse({dir.Path("*.kvx"), dir.Path("out")}), 0, fake.Function());
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_TRUE(r.aborted);
}

TEST_F(CommandLineRenderTest, BatchIntoAnExistingDirectoryAndWithNoMatches) {
    ASSERT_TRUE(MakeDirectory(dir.Path("out")));
    MakeInstrument("a.kvx", "A", 41);
    RenderReport r = RenderBatch(Parse({dir.Path("*.kvx"), dir.Path("out")}), 0, fake.Function());
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_TRUE(r.failures.empty());

    fake.calls.clear();
    r = RenderBatch(Parse({dir.Path("*.none"), dir.Path("out")}), 0, fake.Function());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(r.failures.size(), 1u);
    r = RenderBatch(Parse({dir.Path("missing-dir/*.kvx")}), 0, fake.Function());
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CommandLineRenderTest, OutputFailuresAreReportedPerFile) {
    MakeInstrument("a.kvx", "A", 41);
    MakeInstrument("b.kvx", "B", 42);
    fake.failWith = "disk full";
    RenderReport r = RenderBatch(Parse({dir.Path("*.kvx"), dir.Path("out")}), 0, fake.Function());
    EXPECT_EQ(fake.calls.size(), 2u);
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_NE(r.failures[1].find("disk full"), std::string::npos);
}

}  // namespace
