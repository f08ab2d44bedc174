// The program's options run for real: bad options, several builds at once,
// multi-key renders with their SFZ and SoundFont files, Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <set>

#include "params/note.h"
#include "shell/run_program.h"
#include "support/fundamental.h"

namespace {

using namespace program_test;
using ProgramOptionsTest = ProgramFixture;

// Holds bare entry names, not paths, of one level, and directories count too. A directory that
// cannot be opened sets ec and gives an empty set rather than an exception, so a run that made no
// output directory shows up as a failed comparison.
std::set<std::string> FilesIn(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    return names;
}

// Reads little-endian 16-bit samples from byte 44 on, so it relies on a 44-byte header. Input of
// 45 bytes or fewer gives no samples, and an odd last byte is dropped.
std::vector<std::int16_t> WavSamples(const std::string& wav) {
    std::vector<std::int16_t> s;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        // The low byte must lose its sign before the OR, or its extended sign bits would overwrite
        // the high byte: bytes 80 01 (hex) give 384, but without the cast they would give -128.
        // The high byte keeps its sign on purpose, so 80 FF gives -128.
        s.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) | (wav[i + 1] << 8)));
    }
    return s;
}

// A sine (the cleared instrument) of 1.5 s.
void WriteSine(const std::string& path) {
    // gParams is shared by the whole test process, so it is cleared first; otherwise the saved
    // file would depend on what ran before.
    ClearAllParams();
    SetInstrumentName(gParams, "Sine");
    gParams.SoundLength = 4000;
    // A fatal failure here returns from this helper alone; the calling test carries on without its
    // instrument.
    ASSERT_TRUE(SaveParams(path));
}

TEST_F(ProgramOptionsTest, BadOptionsAreOneLineAndStatusTwoWithNothingWritten) {
    WriteSine(dir.Path("inst.kvx"));
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate", "inst.kvx", "out.wav"},
        {"inst.kvx", "out.wav", "--jobs", "0"},
        {"inst.kvx", "out.wav", "-jx"},
        {"inst.kvx", "out.wav", "--keys", "C-4..C-3"},
        {"inst.kvx", "out.wav", "--keys", "B#6"},
        {"inst.kvx", "out.wav", "--sfz"},
        {"inst.kvx", "out.wav", "--keys", "C-4", "--sf2"},
        {"*.kvx", "outdir", "--keys", "C-4,", "--sfz"},
        {"inst.kvx", "--keys", "C-3,C-4"},
        // The live keyboard's options do not render, and --play takes one file and a rate.
        {"inst.kvx", "out.wav", "--jack"},
        {"inst.kvx", "out.wav", "--polyphony", "8"},
        {"--play"},
        {"--play", "inst.kvx", "C-4"},
        {"--play", "inst.kvx", "-5", "more"},
        {"--play", "inst.kvx", "--keys", "C-4,C-5"},
        {"--play", "inst.kvx", "--audio-buffer", "4"},
    };
    // All cases share one directory, so a file left by one case also fails those after it. Home()
    // lies inside that directory, so the listing check catches a configuration directory made by a
    // refused run too.
    for (const auto& args : cases) {
        const Outcome o = RunKavrilon(args, dir.Path(), Home());
        const std::string where = ::testing::PrintToString(args);
        EXPECT_EQ(o.status, 2) << where;
        // rfind with position 0 can match at the very start alone, which makes this a prefix test.
        EXPECT_EQ(o.err.rfind("kavrilon: ", 0), 0u) << where << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << where << o.err;
        EXPECT_EQ(o.out, "") << where;
        EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"inst.kvx"})) << where;
    }
    EXPECT_NE(RunKavrilon({"--frobnicate"}, dir.Path(), Home()).err.find("--frobnicate"), std::string::npos);
}

TEST_F(ProgramOptionsTest, HelpAndVersionAnswerAndEnd) {
    const Outcome help = RunKavrilon({"--help"}, dir.Path(), Home());
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"--jobs", "--keys", "--sfz", "--sf2", "--quiet", "Exit status", "-:", "KAVRILON_HOME",
                             "--play", "--jack", "--midi-in", "--audio-buffer", "--polyphony"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    // The stray words on both sides show that the option is honoured wherever it stands and that x
    // and y are not taken as files to render.
    const Outcome version = RunKavrilon({"x", "--version", "y"}, dir.Path(), Home());
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("kavrilon"), std::string::npos);
    EXPECT_NE(version.out.find("2.1"), std::string::npos);
    EXPECT_EQ(version.out.find("Orvella 2.1\n"), std::string::npos);  // no closing screen
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{});
}

// As the GNU tools do: an answer that cannot be written is "write error" and status 1.
TEST_F(ProgramOptionsTest, HelpAndVersionToAFullOrClosedOutputAreAWriteError) {
    const ChildSetup full{[] {
        // Every write to /dev/full fails with ENOSPC. This runs in the child, so the test's own
        // standard output is untouched.
        const int fd = ::open("/dev/full", O_WRONLY);
        ::dup2(fd, 1);
        ::close(fd);
    }, {}};
    // With descriptor 1 closed, a write to it fails with EBADF, whose text is the reason expected
    // below.
    const ChildSetup closed{[] { ::close(1); }, {}};
    const struct {
        const char* option;
        const ChildSetup* setup;
        const char* reason;
    } cases[] = {{"--help", &full, "No space left on device"},
                 {"--version", &full, "No space left on device"},
                 {"--help", &closed, "Bad file descriptor"},
                 {"--version", &closed, "Bad file descriptor"}};
    for (const auto& c : cases) {
        const Outcome o = RunKavrilon({c.option}, dir.Path(), Home(), {}, *c.setup);
        EXPECT_EQ(o.status, 1) << c.option << " " << c.reason;
        EXPECT_EQ(o.err, std::string("kavrilon: write error: ") + c.reason + "\n") << c.option;
    }
}

TEST_F(ProgramOptionsTest, FourJobsWriteTheBytesOfOneJob) {
    // The example instruments, each twice, and a file that does not load.
    for (const char* name : {"bell", "choir", "organ", "pad", "pluck"}) {
        const std::string from = std::string(KAVRILON_SOURCE_DIR) + "/examples/" + name + ".kvx";
        std::filesystem::copy_file(from, dir.Path(std::string(name) + ".kvx"));
        std::filesystem::copy_file(from, dir.Path(std::string(name) + "2.kvx"));
    }
    // A single byte cannot load as an instrument, so both runs must end with status 1 while still
    // rendering the other ten files.
    ASSERT_TRUE(WriteFileAtomically(dir.Path("broken.kvx"), "x", 1));
    const Outcome one = RunKavrilon({"*.kvx", "one", "--jobs", "1", "--quiet", "C-4"}, dir.Path(), Home());
    const Outcome four = RunKavrilon({"--jobs=4", "*.kvx", "four", "C-4"}, dir.Path(), Home());
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    EXPECT_NE(four.err.find("broken.kvx: cannot load parameter file"), std::string::npos);
    // The failure text must not depend on the number of jobs.
    EXPECT_EQ(four.err, one.err);
    EXPECT_EQ(one.out, "");  // --quiet: no closing screen
    EXPECT_NE(four.out.find("Orvella 2.1"), std::string::npos);
    const std::set<std::string> files = FilesIn(dir.Path("one"));
    // Five instruments, two copies each; the broken file adds no output.
    EXPECT_EQ(files.size(), 10u);
    EXPECT_EQ(FilesIn(dir.Path("four")), files);
    for (const std::string& f : files) {
        const std::string a = ReadFile(dir.Path("one/" + f));
        // Two files holding a bare header would compare equal, so each must have sample data as
        // well.
        EXPECT_GT(a.size(), 44u) << f;
        EXPECT_TRUE(a == ReadFile(dir.Path("four/" + f))) << f;
    }
}

TEST_F(ProgramOptionsTest, KeysRenderOneFilePerNoteAtItsPitchWithTheirSfzAndSoundFont) {
    WriteSine(dir.Path("sine.kvx"));
    // The directory ms does not exist yet: the run makes it.
    const Outcome made = RunKavrilon({"sine", "ms/sine.wav", "--keys", "C-3..C-4/6", "--sfz", "--sf2", "-5", "-j3"},
                                     dir.Path(), Home());
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(FilesIn(dir.Path("ms")),
              (std::set<std::string>{"sine24.wav", "sine30.wav", "sine36.wav", "sine.sfz", "sine.sf2"}));
    // File names carry the note number less 3: notes 27, 33 and 39 are in sine24, sine30 and
    // sine36, the range C-3..C-4 in steps of 6.
    for (const int note : {27, 33, 39}) {
        const std::vector<std::int16_t> s = WavSamples(ReadFile(dir.Path("ms/sine" + std::to_string(note - 3) + ".wav")));
        const double f = NoteToFrequency(note);
        // Neighbouring semitones lie about 6% apart, so a tolerance of 0.2% cannot pass a wrong
        // note.
        EXPECT_NEAR(StrongestFrequency(s, 4410, 44100.0), f, f * 0.002) << note;
    }
    const std::string sfz = ReadFile(dir.Path("ms/sine.sfz"));
    // The key centre is the file's number plus 24, so the three are 48, 54 and 60. Regions meet
    // halfway, the middle key going to the lower sample: 48 ends at 51, 54 ends at 57, and 60
    // starts at 58. The outer regions stretch to 0 and 127.
    EXPECT_NE(sfz.find("lokey=0 hikey=51 pitch_keycenter=48 sample=sine24.wav\n"), std::string::npos) << sfz;
    EXPECT_NE(sfz.find("lokey=58 hikey=127 pitch_keycenter=60 sample=sine36.wav\n"), std::string::npos) << sfz;
    // A RIFF file names its form at byte 8, after the four-letter tag and the 32-bit size.
    EXPECT_EQ(ReadFile(dir.Path("ms/sine.sf2")).substr(8, 4), "sfbk");
}

// SFZ has no quoting: a sample name that would not parse is refused before
// anything is rendered; the SoundFont has no such limit.
TEST_F(ProgramOptionsTest, SfzRefusesSampleNamesItCannotHold) {
    WriteSine(dir.Path("sine.kvx"));
    for (const char* output : {"bell name=x", "a<b"}) {
        const Outcome o = RunKavrilon({"sine", output, "--keys", "C-3,C-4", "--sfz", "--sf2"}, dir.Path(), Home());
        EXPECT_EQ(o.status, 2) << output;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        // The message quotes the first sample's full name, such as "a<b24.wav", not the output
        // name as typed.
        EXPECT_NE(o.err.find(std::string("\"") + output + "24.wav\" holds"), std::string::npos) << o.err;
        EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"sine.kvx"})) << output;
    }
    // The same name without --sfz must pass, so the refusal belongs to the SFZ file alone.
    const Outcome sf2 = RunKavrilon({"sine", "bell name=x", "--keys", "C-3,C-4", "--sf2"}, dir.Path(), Home());
    EXPECT_EQ(sf2.status, 0) << sf2.err;
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::set<std::string>{"sine.kvx", "bell name=x24.wav", "bell name=x36.wav", "bell name=x.sf2"}));
}

TEST_F(ProgramOptionsTest, SmpOutputGetsASoundFontButNoSfz) {
    // The layout is a length byte of 10, ten characters of tag, byte 11 left at zero, then 17
    // fields from byte 12: 12 + 17 = 29 bytes.
    std::string cfg(29, '\0');
    cfg[0] = 10;
    std::memcpy(cfg.data() + 1, "KVXCFGVesh", 10);
    const std::uint8_t fields[17] = {32, 16, 0, 5, 0, 0, 1, 0, 1, 1, 1, 0, 0, 2, 3, 1, 15};  // .smp output
    std::memcpy(cfg.data() + 12, fields, 17);
    ASSERT_TRUE(MakeDirectory(Home()));
    ASSERT_TRUE(WriteFileAtomically(Home() + "/kavrilon.cfg", cfg.data(), cfg.size()));
    WriteSine(dir.Path("sine.kvx"));
    const Outcome sfz = RunKavrilon({"sine", "s.wav", "--keys", "C-3,C-4", "--sfz"}, dir.Path(), Home());
    EXPECT_EQ(sfz.status, 2);
    EXPECT_NE(sfz.err.find(".smp"), std::string::npos);
    EXPECT_EQ(sfz.out, "");
    // "home" is in the listing because this test made it for the configuration.
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"home", "sine.kvx"}));

    const Outcome sf2 = RunKavrilon({"sine", "s.wav", "--keys", "C-3,C-4", "--sf2"}, dir.Path(), Home());
    EXPECT_EQ(sf2.status, 0) << sf2.err;
    // The configured format overrides the extension typed: s.wav becomes s24.smp.
    const std::string smp = ReadFile(dir.Path("s24.smp"));
    const std::string font = ReadFile(dir.Path("s.sf2"));
    ASSERT_GT(font.size(), 2 * smp.size());
    // The first sample sits at the start of the sample chunk, without a header.
    const std::size_t at = font.find("smpl");
    // Fatal, because npos + 8 wraps round to 7 and the comparison below would read from the wrong
    // place.
    ASSERT_NE(at, std::string::npos);
    // A chunk begins with a 4-byte name and a 4-byte size, so its data starts 8 bytes after the
    // name.
    EXPECT_EQ(font.substr(at + 8, smp.size()), smp);
}

TEST_F(ProgramOptionsTest, CtrlCDuringAParallelBatchLeavesOnlyCompletePlayableFiles) {
    WriteLongRenderConfig(Home());
    for (int i = 0; i < 6; ++i) WriteSlowInstrument(dir.Path("slow" + std::to_string(i) + ".kvx"));
    const Outcome o = RunKavrilon({"slow*.kvx", "out", "--jobs", "3"}, dir.Path(), Home(), {{SIGINT, 2500}});
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;  // cut short by the signal
    const std::set<std::string> files = FilesIn(dir.Path("out"));
    // With no files at all the loop below would check nothing and pass.
    EXPECT_GE(files.size(), 1u);
    // Three jobs can have at most three of the six builds under way when the signal comes.
    EXPECT_LE(files.size(), 3u) << "no build starts after Ctrl-C";
    for (const std::string& f : files) {
        // Finished files are named after slow0 to slow5, whereas a temporary name begins with a
        // dot.
        EXPECT_EQ(f.front(), 's') << "a temporary file was left: " << f;
        const std::string wav = ReadFile(dir.Path("out/" + f));
        ASSERT_GT(wav.size(), 44u) << f;
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        std::uint32_t riff = 0, data = 0;
        std::memcpy(&riff, wav.data() + 4, 4);
        std::memcpy(&data, wav.data() + 40, 4);
        // The RIFF size leaves out the first 8 bytes and the data size the whole 44-byte header: a
        // file of 1044 bytes must say 1036 and 1000. Sizes that disagree with the real length
        // would mean the header was not brought up to date when the render was cut short.
        EXPECT_EQ(riff, wav.size() - 8) << f;
        EXPECT_EQ(data, wav.size() - 44) << f;
    }
}

}  // namespace
