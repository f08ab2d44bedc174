/*
 * Renders instruments through BuildInstrument, RenderInstrument and BuildInstrumentInMemory and
 * checks block counts, sample values, WAV bytes, progress reports and files left on disk. A
 * typical test starts from DefaultParams, shortens the sound with SetShort, derives settings with
 * SettingsFor and then inspects a result. Raw renders serve as the reference for the finished
 * ones: the tests repeat the later passes by hand and compare samples. Progress objects are the
 * way into a running build, since their callbacks can record, cancel or disturb it.
 */
#include "synth/build_instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "params/param_layout.h"
#include "synth/fourier_transform.h"
#include "synth/instrument_render.h"
#include "synth/post_processing.h"
#include "synth_test_support.h"

namespace {

// The top byte is widened to unsigned before the shift because a byte of 128 or more shifted by 24
// would not fit a signed int. The caller must make sure that at + 3 is inside the vector.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Frequency of the strongest bin of the first 32768 samples.
double StrongestFrequency(const std::vector<std::int16_t>& s, double rate) {
    // Bins lie rate / n apart, which is 44100 / 32768 or about 1.35 Hz, so callers allow one bin
    // of error. The size must be a power of two, and ForwardTransform takes real and imaginary
    // parts in separate arrays.
    const int n = 32768;
    std::vector<double> re(n, 0.0), im(n, 0.0), ro(n), io(n);
    // A sound shorter than n leaves the rest of re at zero, so it is padded rather than read past
    // its end.
    for (int i = 0; i < n && i < static_cast<int>(s.size()); ++i) re[i] = s[static_cast<std::size_t>(i)];
    ForwardTransform(n, re.data(), im.data(), ro.data(), io.data());
    // Bin 0 is skipped because it holds the constant offset, and the bins from n / 2 up mirror the
    // lower ones for a real signal. On a tie the lower bin wins.
    int best = 1;
    for (int k = 1; k < n / 2; ++k) {
        if (std::hypot(ro[k], io[k]) > std::hypot(ro[best], io[best])) best = k;
    }
    return best * rate / n;
}

// Expected totals for one quality setting; samples is blocks times the samples one block gives in
// the output.
struct CountCase {
    bool quality;
    long blocks;
    long samples;
};

TEST(BuildInstrument, BlockCountsOfTheDefaultLength) {
    const InstrumentParams p = DefaultParams();
    // The default length 16380 lasts 16380 / 65536 x 25 = 6.2485 s, or 1076.4 blocks of 256
    // samples at 44100 Hz, rounded to 1076. High quality gives 128 output samples per block, so
    // 2152.8 rounds to 2153 and the sample total differs slightly: 2153 x 128 = 275584.
    for (const CountCase c : {CountCase{false, 1076, 275456}, CountCase{true, 2153, 275584}}) {
        const Rendered r = Render(p, SettingsFor(p, 5, c.quality, false));
        EXPECT_FALSE(r.result.error);
        EXPECT_EQ(r.result.blocks, c.blocks);
        EXPECT_EQ(r.result.samples, c.samples);
        // Raw output has no header, so the file is exactly two bytes per sample.
        EXPECT_EQ(r.bytes.size(), static_cast<std::size_t>(c.samples) * 2);
    }
}

TEST(BuildInstrument, FirstSamplesRiseFromZero) {
    InstrumentParams p = DefaultParams();
    SetShort(p);
    for (bool quality : {false, true}) {
        BuildProgress quiet;
        const RawRender raw = RenderInstrument(p, SettingsFor(p, 5, quality), quiet);
        EXPECT_EQ(raw.samples[0], 0);
        for (int i = 1; i < 48; ++i) {
            // The bound is full scale times i / 48, plus one for rounding. At i = 24 it is 16383 +
            // 1 = 16384.
            EXPECT_LE(std::abs(int{raw.samples[static_cast<std::size_t>(i)]}), 32767 * i / 48 + 1) << i;
        }
        // Well past the ramp the sine is at full level again.
        int peak = 0;
        // One period at 261.63 Hz is about 169 samples, so these 200 samples are sure to hold a
        // crest whatever the phase.
        for (std::size_t i = 200; i < 400; ++i) peak = std::max(peak, std::abs(int{raw.samples[i]}));
        EXPECT_GT(peak, quality ? 20000 : 32000);
    }
}

TEST(BuildInstrument, RampScalesTheFirst48SamplesByIOver48) {
    // The cleared instrument is one sine voice of peak 32504 starting at phase 0;
    // the table read is within a few units of the exact sine.
    InstrumentParams p = DefaultParams();
    SetShort(p);
    BuildProgress quiet;
    const RawRender raw = RenderInstrument(p, SettingsFor(p, 5), quiet);
    for (int i = 0; i < 256; ++i) {
        // Sample rate index 5 is 44100 Hz, and the default note sounds at 261.63 Hz.
        const double y = 32504.0 * std::sin(2 * 3.14159265358979 * 261.63 * i / 44100.0);
        // At i = 24 the ramp halves the sine; from i = 48 on the factor is gone. Checking 256
        // samples covers the whole first block, including the point where the ramp ends.
        const double expected = i < 48 ? y * i / 48.0 : y;
        EXPECT_NEAR(raw.samples[static_cast<std::size_t>(i)], expected, 8.0) << i;
    }
}

TEST(BuildInstrument, SineVoiceAtA4HasItsFundamentalAt440Hz) {
    InstrumentParams p = DefaultParams();
    // Note numbers count semitones: 48 is nine above the default pitch of 261.63 Hz, which gives
    // 440 Hz.
    p.Note = 48;
    const Rendered r = Render(p, SettingsFor(p, 5, false, true));
    EXPECT_NEAR(StrongestFrequency(r.samples, 44100), 440.0, 44100.0 / 32768);
}

TEST(BuildInstrument, RelativeToRendersAtTheReferenceNoteWithScaledTimes) {
    InstrumentParams p = DefaultParams();
    p.Note = 48;
    p.RelativeTo[RelativeToBytes::kOn] = 1;
    // Note 39 is 261.63 Hz, so the render comes out at that pitch although Note asks for 440 Hz.
    p.RelativeTo[RelativeToBytes::kNote] = 39;
    BuildSettings s = SettingsFor(p, 5, false, true);
    const Rendered r = Render(p, s);
    EXPECT_NEAR(StrongestFrequency(r.samples, 44100), 261.63, 44100.0 / 32768);
    EXPECT_EQ(r.result.blocks, 1076);
    s.ConstDuration = true;
    const Rendered longer = Render(p, s);
    // With constant duration the block count is divided by the pitch ratio 261.63 / 440 = 0.595.
    // The unrounded 1076.4 blocks become 1810.2, so 1810 are rendered. Dividing the rounded 1076
    // instead could give a different count for other lengths.
    EXPECT_EQ(longer.result.blocks, std::lround(16380 / 65536.0 * 25 * 44100 / 256 / (261.63 / 440)));

    // A reference above the note falls by octaves to the note's name below it.
    p.RelativeTo[RelativeToBytes::kNote] = 63;  // C-6 -> C-4
    // Reference 63 drops by 12 to 51, still above note 48, and then to 39, which is again 261.63
    // Hz.
    EXPECT_NEAR(StrongestFrequency(Render(p, SettingsFor(p, 5, false, true)).samples, 44100), 261.63,
                44100.0 / 32768);
}

TEST(BuildInstrument, WavHeaderGivesTheConfiguredRate) {
    InstrumentParams p = DefaultParams();
    SetShort(p);
    const Rendered r = Render(p, SettingsFor(p, 3, true, true));  // 22050 Hz, internal 44100
    // The header must be complete before 44 is subtracted, or the unsigned length would wrap and
    // the reads below would leave the vector.
    ASSERT_GE(r.bytes.size(), 44u);
    const std::uint32_t length = static_cast<std::uint32_t>(r.bytes.size() - 44);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first eight bytes: the file has 44 + length bytes, so 36 +
    // length remain.
    EXPECT_EQ(Le32(r.bytes, 4), 36 + length);
    EXPECT_EQ(std::string(r.bytes.begin() + 8, r.bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(r.bytes, 16), 16u);
    // The format fields say PCM with one channel.
    EXPECT_EQ(Le16(r.bytes, 20), 1u);
    EXPECT_EQ(Le16(r.bytes, 22), 1u);
    EXPECT_EQ(Le32(r.bytes, 24), 22050u);
    // This is the byte rate, 22050 frames of 2 bytes. It equals the internal sample rate by
    // coincidence, so the rate field before it is what shows that the output rate was written.
    EXPECT_EQ(Le32(r.bytes, 28), 44100u);
    EXPECT_EQ(Le16(r.bytes, 32), 2u);
    EXPECT_EQ(Le16(r.bytes, 34), 16u);
    EXPECT_EQ(std::string(r.bytes.begin() + 36, r.bytes.begin() + 40), "data");
    EXPECT_EQ(Le32(r.bytes, 40), length);
    EXPECT_EQ(static_cast<long>(length), r.result.samples * 2);
}

TEST(BuildInstrument, OutputIsNormalisedToAlmostFullScale) {
    InstrumentParams p = DefaultParams();
    SetShort(p);
    // A low voice volume leaves the raw peak far from full scale, so the gain has real work to do.
    p.VoiceVolume[0] = 20;
    BuildProgress quiet;
    const BuildSettings s = SettingsFor(p, 5);
    RawRender raw = RenderInstrument(p, s, quiet);
    const Rendered r = Render(p, s);
    // The gain comes from the peak the renderer reported, and the finished build must give the
    // same samples as this separate pass.
    Normalise(raw.samples, NormalisationGain(raw.peak));
    EXPECT_EQ(r.samples, raw.samples);
    int peak = 0;
    for (auto x : r.samples) peak = std::max(peak, std::abs(int{x}));
    // The target is 32767 x 255 / 256 = 32639, a little under the 16-bit limit.
    EXPECT_NEAR(peak, 32767 * 255 / 256, 40);  // within the rounding of the gain
}

TEST(BuildInstrument, FrequencyModulatedVoiceIsDcFilteredAfterNormalising) {
    InstrumentParams p = DefaultParams();
    // Length 4000 gives 263 blocks of 256, or 67328 samples, which is enough for the multi-piece
    // check further down.
    SetShort(p, 4000);
    p.TransformType[0] = 1;
    p.TransformScale[0] = 200;
    p.ModHarmonics[0][0] = 0;
    p.ModHarmonics[0][1] = 255;  // modulator at twice the carrier
    BuildProgress quiet;
    const BuildSettings s = SettingsFor(p, 5);
    RawRender raw = RenderInstrument(p, s, quiet);
    Normalise(raw.samples, NormalisationGain(raw.peak));
    // A copy taken between the two passes. Without it the test could not tell a DC filter that ran
    // from one that changed nothing.
    SampleData once = raw.samples;
    // The order matters: the gain is applied first, and the filter then works on the rounded
    // 16-bit samples.
    RemoveDc(raw.samples);
    const Rendered r = Render(p, s);
    EXPECT_EQ(r.samples, raw.samples);
    EXPECT_NE(r.samples, once);
    // The same passes behind a WAV header, across several pieces of the file.
    ASSERT_GT(raw.samples.size(), 2u * 32000u);
    BuildSettings wav = s;
    wav.WavOutput = true;
    const Rendered w = Render(p, wav);
    EXPECT_EQ(w.samples, raw.samples);
    EXPECT_EQ(w.bytes.size(), 44 + 2 * raw.samples.size());
    double mean = 0;
    // The first 20000 samples are left out so that the settling of the filter does not count
    // towards the mean.
    for (std::size_t i = 20000; i < r.samples.size(); ++i) mean += r.samples[i];
    mean /= static_cast<double>(r.samples.size() - 20000);
    EXPECT_LT(std::fabs(mean), 200.0);
}

TEST(BuildInstrument, SameInputsGiveSameBytes) {
    InstrumentParams p = DefaultParams();
    SetShort(p, 3000);
    // Several voices, filters and effects are switched on together so that state left over from
    // one render would show in the next. The largest harmonic here is 50 + 21 + 19 = 90, well
    // within a byte.
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 20; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(50 + 7 * v + k);
    p.VoiceFilter[2][FilterBytes::kShape] = 2;
    p.TransformType[1] = 2;
    p.FlangerParams[FlangerBytes::kOn] = 1;
    p.SmoothingParams[SmoothingBytes::kOn] = 1;
    p.GlobalTremolo[TremoloBytes::kDepth] = 90;
    p.GlobalTremolo[TremoloBytes::kDuration] = 60;
    p.VoiceVibrato[0][VibratoBytes::kDepth] = 100;
    const BuildSettings s = SettingsFor(p, 6, true, true);
    EXPECT_EQ(Render(p, s).bytes, Render(p, s).bytes);
}

TEST(BuildInstrument, FileReadsInAStandardReader) {
    // Without a Python interpreter there is no independent reader, so the test is skipped rather
    // than failed.
    if (std::system("python3 -c 'import wave' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    InstrumentParams p = DefaultParams();
    SetShort(p);
    ScratchDir dir;
    const std::string path = dir.Path("x.wav");
    BuildProgress quiet;
    const BuildResult r = BuildInstrument(p, SettingsFor(p, 2, false, true), path, 1, quiet);
    ASSERT_FALSE(r.error);
    // The script exits with 0 only if the file reads as mono, 2 bytes per sample, 16744 Hz (rate
    // index 2) and the frame count the build reported.
    const std::string cmd = "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                            "sys.exit(0 if (w.getnchannels(),w.getsampwidth(),w.getframerate(),w.getnframes())"
                            "==(1,2,16744," + std::to_string(r.samples) + ") else 1)\" " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Asks for a cancel once block n has been reported, and records the voices for which a sample
// table was made. Because last_ starts at 0, a positive n lets the first block through.
class CancelAfter : public BuildProgress {
public:
    explicit CancelAfter(long n) : n_(n) {}
    void Block(long b, long) override { last_ = b; }
    bool CancelRequested() override { return last_ >= n_; }
    void TableVoice(int v) override { tables_.push_back(v); }

    std::vector<int> tables_;

private:
    long n_;
    long last_ = 0;
};

TEST(BuildInstrument, CancelKeepsTheBlocksSoFar) {
    InstrumentParams p = DefaultParams();
    p.Harmonics[4][2] = 9;
    p.VoiceFilter[4][FilterBytes::kShape] = 1;  // additive: no table, no "Making sample table" for it
    p.Harmonics[6][0] = 9;
    ScratchDir dir;
    CancelAfter cancel(3);
    const BuildResult r = BuildInstrument(p, SettingsFor(p), dir.Path("c.smp"), 1, cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.blocksRendered, 3);
    // A cancel is not a failure: the file stands under its final name with three blocks of 256
    // samples at 2 bytes, 1536 bytes in all.
    EXPECT_EQ(ReadBytes(dir.Path("c.smp")).size(), 3u * 256 * 2);
    // Voices are reported counting from 1. Voice 1 sounds by default, Harmonics[6] is voice 7, and
    // voice 5 is missing because its filter makes it additive.
    EXPECT_EQ(cancel.tables_, (std::vector<int>{1, 7}));
}

TEST(BuildInstrument, OutputThatCannotBeCreatedIsAnError) {
    const InstrumentParams p = DefaultParams();
    BuildProgress quiet;
    const BuildResult empty = BuildInstrument(p, SettingsFor(p), "", 1, quiet);
    EXPECT_TRUE(empty.error);
    EXPECT_NE(empty.message.find("the output name is empty"), std::string::npos) << empty.message;
    ScratchDir dir;
    // The build does not create the missing parent directory; it passes on the system's message.
    const BuildResult r = BuildInstrument(p, SettingsFor(p), dir.Path("missing/x.wav"), 1, quiet);
    EXPECT_TRUE(r.error);
    EXPECT_NE(r.message.find("No such file or directory"), std::string::npos) << r.message;
    EXPECT_EQ(r.blocksRendered, 0);
}

// Another process writes the output while this build runs, and this build
// then fails (its temporary file vanished): the other file survives, and
// nothing stood under the final name before.
TEST(BuildInstrument, AFailedBuildNeverRemovesTheFileAnotherProcessWrote) {
    struct Racer : BuildProgress {
        explicit Racer(std::string d, std::string t) : dir(std::move(d)), target(std::move(t)) {}
        // Begin runs when the working file already exists and the final name has not yet been
        // taken, which is the moment the race needs. Working files are recognised by their leading
        // dot.
        void Begin(const std::string&, int, const std::string&) override {
            finalExistedAtStart = std::filesystem::exists(target);
            std::ofstream(target, std::ios::binary) << "the other render";
            for (const auto& e : std::filesystem::directory_iterator(dir)) {
                if (e.path().filename().string()[0] == '.') std::filesystem::remove(e.path());
            }
        }
        std::string dir, target;
        // Starts as true so that the test also fails if Begin is never called.
        bool finalExistedAtStart = true;
    };
    InstrumentParams p = DefaultParams();
    SetShort(p);
    ScratchDir dir;
    Racer racer(dir.Path(), dir.Path("out.wav"));
    const BuildResult r = BuildInstrument(p, SettingsFor(p, 5, false, true), dir.Path("out.wav"), 1, racer);
    EXPECT_TRUE(r.error);
    EXPECT_NE(r.message.find("No such file or directory"), std::string::npos) << r.message;
    EXPECT_FALSE(racer.finalExistedAtStart);
    const std::vector<std::uint8_t> bytes = ReadBytes(dir.Path("out.wav"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the other render");
}

// A sound longer than a WAV header can describe is refused before anything
// is rendered or created, pointing to the .SMP output.
TEST(BuildInstrument, AWavTooLongForItsHeaderIsRefusedBeforeItStarts) {
    struct Watch : BuildProgress {
        void Begin(const std::string&, int, const std::string&) override { begun = true; }
        // Should the build start after all, this stops it at the first poll instead of letting it
        // write gigabytes.
        bool CancelRequested() override { return true; }
        bool begun = false;
    } watch;
    InstrumentParams p = DefaultParams();
    p.Note = 255;
    p.RelativeTo[RelativeToBytes::kOn] = 1;
    p.RelativeTo[RelativeToBytes::kNote] = 0;
    BuildSettings s = SettingsFor(p, 5, false, true);
    s.ConstDuration = true;
    // The RIFF size field is 32 bits and counts 36 header bytes besides the data, so the data may
    // take at most 0xFFFFFFFF - 36 bytes. The check confirms that these settings really exceed it.
    ASSERT_GT(OutputSampleCount(p, s) * 2, 0xFFFFFFFFll - 36);
    ScratchDir dir;
    const BuildResult r = BuildInstrument(p, s, dir.Path("long.wav"), 1, watch);
    EXPECT_TRUE(r.error);
    EXPECT_NE(r.message.find("4 GiB"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(".SMP"), std::string::npos) << r.message;
    EXPECT_FALSE(watch.begun);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(BuildInstrument, ExistingFileIsReplacedWhole) {
    InstrumentParams p = DefaultParams();
    SetShort(p);
    ScratchDir dir;
    const std::string path = dir.Path("x.smp");
    { std::ofstream(path, std::ios::binary) << std::string(1000000, 'x'); }
    BuildProgress quiet;
    const BuildResult r = BuildInstrument(p, SettingsFor(p), path, 1, quiet);
    // An exact size shows that no tail of the old 1000000 bytes remains behind the new sound.
    EXPECT_EQ(ReadBytes(path).size(), static_cast<std::size_t>(r.samples) * 2);
}

TEST(BuildInstrument, LeavesNoWorkingFilesBehind) {
    InstrumentParams p = DefaultParams();
    SetShort(p);
    ScratchDir dir;
    BuildProgress quiet;
    EXPECT_FALSE(BuildInstrument(p, SettingsFor(p, 5, false, true), dir.Path("a.wav"), 1, quiet).error);
    // The cancelled build takes a different way out from the finished one, so both are checked for
    // leftovers.
    CancelAfter cancel(2);
    EXPECT_TRUE(BuildInstrument(p, SettingsFor(p), dir.Path("b.smp"), 1, cancel).cancelled);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(e.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.smp"}));
}

// "Const. duration" with a note far above its "Rel. to:" reference asks for
// billions of blocks; the build streams them, so it starts at once and a
// cancel ends it with what was rendered.
TEST(BuildInstrument, AHugeBlockCountStreamsInsteadOfAllocating) {
    InstrumentParams p = DefaultParams();
    p.Note = 255;
    p.RelativeTo[RelativeToBytes::kOn] = 1;
    p.RelativeTo[RelativeToBytes::kNote] = 0;
    p.SoundLength = 65535;
    BuildSettings s = SettingsFor(p, 10, true);
    s.ConstDuration = true;
    ScratchDir dir;
    CancelAfter cancel(5);
    const BuildResult r = BuildInstrument(p, s, dir.Path("huge.smp"), 1, cancel);
    // This proves the request was huge; the five blocks of 128 samples below show that only the
    // part before the cancel was written.
    EXPECT_GT(r.blocks, 1000000000L);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(ReadBytes(dir.Path("huge.smp")).size(), 5u * 128 * 2);
}

// The progress mark x = 2 x (b / N x 100, rounded) is reported once each time it moves.
TEST(BuildInstrument, ProgressMarksAreReportedWhenTheyMove) {
    struct Marks : BuildProgress {
        void ProgressMark(int x) override { marks.push_back(x); }
        std::vector<int> marks;
    } progress;
    InstrumentParams p = DefaultParams();
    SetShort(p, 200);  // 13 blocks at 44100 Hz
    ScratchDir dir;
    const BuildResult r = BuildInstrument(p, SettingsFor(p), dir.Path("m.smp"), 1, progress);
    ASSERT_EQ(r.blocks, 13);
    std::vector<int> expected;
    for (long b = 1; b <= r.blocks; ++b) {
        // Block 1 gives 7.69, rounded to 8 and doubled to 16; block 13 gives 200. Steps of 7.69
        // are large enough that all 13 blocks move the mark.
        const int x = 2 * static_cast<int>(std::nearbyint(static_cast<double>(b) / 13.0 * 100.0));
        if (expected.empty() || expected.back() != x) expected.push_back(x);
    }
    EXPECT_EQ(progress.marks, expected);
    EXPECT_EQ(progress.marks.back(), 200);
}

}  // namespace

// The build into memory holds the samples of the build into a file: plain,
// frequency-modulated (DC filter), high quality with constant duration, and a
// silent sound, which is not normalised.
TEST(BuildInstrument, InMemoryBuildHoldsTheSamplesOfTheFile) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*edit)(InstrumentParams&, BuildSettings&);
    };
    const Case cases[] = {
        {"plain", [](InstrumentParams&, BuildSettings&) {}},
        {"frequency-modulated",
         [](InstrumentParams& p, BuildSettings&) {
             p.TransformType[0] = 1;
             p.TransformScale[0] = 200;
             p.ModHarmonics[0][1] = 255;
         }},
        {"quality, constant duration, relative note",
         [](InstrumentParams& p, BuildSettings& s) {
             s.HighQuality = true;
             s.ConstDuration = true;
             p.RelativeTo[0] = 1;
             p.RelativeTo[1] = 30;
         }},
        {"silent, nothing to normalise", [](InstrumentParams& p, BuildSettings&) { p.HarmonicCount = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentParams p = DefaultParams();
        SetShort(p, 2500);
        p.Note = 44;
        BuildSettings s = SettingsFor(p, 6, false, true);
        // The edit runs after the common settings so that a case can override them.
        c.edit(p, s);
        BuildProgress quiet;
        const MemoryBuild m = BuildInstrumentInMemory(p, s, quiet);
        const Rendered r = Render(p, s);
        // Two empty results would compare equal and prove nothing, so the silent case must still
        // have samples.
        ASSERT_FALSE(r.samples.empty());
        EXPECT_EQ(m.samples, r.samples);
        EXPECT_EQ(m.result.samples, r.result.samples);
        EXPECT_EQ(m.result.peak, r.result.peak);
        EXPECT_FALSE(m.result.error);
        // Only the silent case may have a peak of 16 or less. The case is recognised by its name,
        // so a change to that text must be made here too.
        EXPECT_EQ(m.result.peak <= 16, std::string(c.name) == "silent, nothing to normalise") << m.result.peak;
    }
}
