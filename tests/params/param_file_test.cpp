/*
 * Checks how the parameter set is stored on disk as a 17002-byte image, and how the older
 * 16487-byte layout is read. The tests fill gParams, save it, then compare the raw file bytes or
 * clear the set and load it back, so the two directions are checked against each other and against
 * fixed file positions. Refused files are made by editing a good image and writing it with
 * WriteBytes instead of the library. The table near the end ties the layout constants to absolute
 * offsets, since a shifted constant could go unnoticed when a save and a load shift alike.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "params/param_layout.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A set with every byte of storage filled, the voices beyond VoiceCount included.
void FillWithPattern(InstrumentParams& p, unsigned seed) {
    std::mt19937 rng(seed);
    auto* bytes = reinterpret_cast<std::uint8_t*>(&p);
    for (std::size_t i = 0; i < sizeof p; ++i) bytes[i] = static_cast<std::uint8_t>(rng());
    SetInstrumentName(p, "Pattern");
    // Loading turns a count other than 32 into 16, so a random count would come back changed and
    // break the byte comparison.
    p.VoiceCount = 16;
    // The older layout carries nothing for the current file's bytes from 16490 on; zeros let its
    // test compare the complete file.
    std::memset(p.Reserved, 0, sizeof p.Reserved);
}

std::vector<std::uint8_t> Image(const InstrumentParams& p) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
    return {b, b + sizeof p};
}

class ParamFileTest : public ::testing::Test {
protected:
    void SetUp() override { ClearAllParams(); }
    ScratchDir dir;
};

TEST_F(ParamFileTest, SaveThenLoadGivesBackEveryByte) {
    FillWithPattern(gParams, 1);
    const auto saved = Image(gParams);
    ASSERT_TRUE(SaveParams(dir.Path("a.kvx")));
    EXPECT_EQ(*FileSize(dir.Path("a.kvx")), 17002u);
    ClearAllParams();
    ASSERT_TRUE(LoadParams(dir.Path("a.kvx")));
    // The signature is the program's own; everything from the name on round-trips.
    EXPECT_EQ(std::memcmp(saved.data() + 36, Image(gParams).data() + 36, 17002 - 36), 0);
}

TEST_F(ParamFileTest, WritesTheSignatureAndZeroPadding) {
    SetInstrumentName(gParams, std::string(20, 'x'));
    gParams.InstrumentName[30] = 'y';  // junk after the name is not written
    ASSERT_TRUE(SaveParams(dir.Path("a.kvx")));
    const auto file = ReadAll(dir.Path("a.kvx"));
    ASSERT_EQ(file.size(), 17002u);
    EXPECT_EQ(file[0], 34);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 35), "KVX.00 by Dormo T. Vesh - Lo Bresk");
    EXPECT_EQ(file[35], 0);
    EXPECT_EQ(file[36], 20);
    // The length byte at 36 and 20 characters fill 36 to 56, so 57 to 84 is the unused rest of the
    // 48-character field.
    for (int i = 57; i < 85; ++i) EXPECT_EQ(file[i], 0) << i;
    for (std::size_t i = 16490; i < 17002; ++i) ASSERT_EQ(file[i], 0) << i;
}

TEST_F(ParamFileTest, FortyEightCharacterNameIsStoredWhole) {
    // 48 characters fill bytes 37 to 84 completely, with no zero after the text, so the end has to
    // be found from the length byte.
    SetInstrumentName(gParams, std::string(48, 'n'));
    ASSERT_TRUE(SaveParams(dir.Path("a.kvx")));
    ClearAllParams();
    ASSERT_TRUE(LoadParams(dir.Path("a.kvx")));
    EXPECT_EQ(InstrumentNameText(gParams), std::string(48, 'n'));
}

TEST_F(ParamFileTest, RefusesWrongSizesAndSignaturesAndChangesNothing) {
    FillWithPattern(gParams, 2);
    ASSERT_TRUE(SaveParams(dir.Path("good.kvx")));
    const auto good = ReadAll(dir.Path("good.kvx"));

    auto shorter = good;
    shorter.pop_back();
    auto longer = good;
    longer.push_back(0);
    auto badSignature = good;
    // Flips the case of the last letter, k to K, which shows that the comparison covers the full
    // text and respects case.
    badSignature[34] ^= 0x20;  // one character of the signature
    // Cut to the older layout's size, this file passes the size test and can be refused only for
    // its signature.
    auto oldSizeBadSignature = std::vector<std::uint8_t>(good.begin(), good.begin() + 16487);
    oldSizeBadSignature[1] = 'Q';
    const std::vector<std::vector<std::uint8_t>> refused = {shorter, longer, badSignature,
                                                            oldSizeBadSignature, {}};
    ClearAllParams();
    // A clear gives note 39, so a refused load that reset the set first would be caught.
    gParams.Note = 77;
    const auto before = Image(gParams);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        WriteBytes(dir.Path("bad.kvx"), refused[i]);
        EXPECT_FALSE(LoadParams(dir.Path("bad.kvx"))) << i;
        EXPECT_EQ(Image(gParams), before) << i;
    }
    EXPECT_FALSE(LoadParams(dir.Path("missing.kvx")));
    EXPECT_FALSE(LoadParams(dir.Path("")));  // a directory
    EXPECT_EQ(Image(gParams), before);
}

TEST_F(ParamFileTest, VoiceCountFromFileSelectsTheGrid) {
    struct Case { int stored; int voices; int choice; };
    // Only a stored 32 selects the large grid; 24, 0 and 255 come back as 16 voices with choice 1.
    for (const Case c : {Case{24, 16, 1}, Case{32, 32, 2}, Case{16, 16, 1}, Case{0, 16, 1}, Case{255, 16, 1}}) {
        ClearAllParams();
        gParams.VoiceCount = static_cast<std::uint8_t>(c.stored);
        ASSERT_TRUE(WriteParamImage(gParams, dir.Path("v.kvx")));
        ClearAllParams();
        ASSERT_TRUE(LoadParams(dir.Path("v.kvx")));
        EXPECT_EQ(gParams.VoiceCount, c.voices) << c.stored;
        EXPECT_EQ(gVoiceCountChoice, c.choice) << c.stored;
    }
}

TEST_F(ParamFileTest, LoadRecomputesTheNoteFrequency) {
    gParams.Note = 48;
    ASSERT_TRUE(SaveParams(dir.Path("a.kvx")));
    // The clear puts the frequency back to that of note 39, so 440 can only come from the loaded
    // note 48.
    ClearAllParams();
    ASSERT_TRUE(LoadParams(dir.Path("a.kvx")));
    EXPECT_DOUBLE_EQ(gNoteFrequency, 440.0);
}

// Builds an older 16487-byte file from a current image, moving the tail.
std::vector<std::uint8_t> OldLayoutOf(const std::vector<std::uint8_t>& cur) {
    std::vector<std::uint8_t> old(16487, 0);
    // Both layouts agree up to 12667. From there the old smoothing block is 134 bytes instead of
    // 135 and the old flanger block 180 instead of 182, so what follows moves by 3 in total, from
    // 12981 to 12984.
    std::memcpy(old.data(), cur.data(), 12667);
    std::uint8_t* s = old.data() + 12667;
    const std::uint8_t* c = cur.data() + 12667;
    s[0] = c[0];
    s[1] = c[1];
    // A conspicuous value: if the loader copied this byte, the resaved file would differ from the
    // expected one.
    s[2] = 0xEE;  // ignored
    s[3] = c[3];
    s[4] = c[4];
    s[5] = 0xEE;  // ignored
    // The old header has 6 bytes and the current one 7; 32 points of 3 bytes follow, then 32 voice
    // flags.
    std::memcpy(s + 6, c + 7, 96);
    std::memcpy(s + 102, c + 103, 32);
    std::memcpy(old.data() + 12801, cur.data() + 12802, 180);
    std::memcpy(old.data() + 12981, cur.data() + 12984, 16487 - 12981);
    return old;
}

TEST_F(ParamFileTest, OlderLayoutIsMappedAndSavedInTheCurrentOne) {
    FillWithPattern(gParams, 3);
    // The five fields that the old layout can't supply are set to 9, which is none of the values a
    // load gives them; the random pattern could have hit one by chance.
    gParams.SmoothingParams[SmoothingBytes::kKind] = 9;
    gParams.SmoothingParams[SmoothingBytes::kMaxFrequency] = 9;
    gParams.SmoothingParams[SmoothingBytes::kResonance] = 9;
    gParams.FlangerParams[FlangerBytes::kKind] = 9;
    gParams.FlangerParams[FlangerBytes::kFeedback] = 9;
    ASSERT_TRUE(SaveParams(dir.Path("cur.kvx")));
    auto expected = ReadAll(dir.Path("cur.kvx"));
    WriteBytes(dir.Path("old.kvx"), OldLayoutOf(expected));

    ClearAllParams();
    ASSERT_TRUE(LoadParams(dir.Path("old.kvx")));
    EXPECT_EQ(gParams.SmoothingParams[SmoothingBytes::kKind], 0);
    EXPECT_EQ(gParams.SmoothingParams[SmoothingBytes::kMaxFrequency], 170);
    EXPECT_EQ(gParams.SmoothingParams[SmoothingBytes::kResonance], 64);
    EXPECT_EQ(gParams.FlangerParams[FlangerBytes::kKind], 0);
    EXPECT_EQ(gParams.FlangerParams[FlangerBytes::kFeedback], 0);

    ASSERT_TRUE(SaveParams(dir.Path("resaved.kvx")));
    const auto resaved = ReadAll(dir.Path("resaved.kvx"));
    ASSERT_EQ(resaved.size(), 17002u);
    // Same bytes as the original current file, except the fixed values.
    expected[12667 + 2] = 0;
    // 12672 and 12673 are the smoothing block's maximum frequency and resonance, which an old file
    // leaves at 170 and 64; 12982 and 12983 below are the flanger's kind and feedback.
    expected[12667 + 5] = 170;
    expected[12667 + 6] = 64;
    expected[12802 + 180] = 0;
    expected[12802 + 181] = 0;
    EXPECT_EQ(resaved, expected);
}

TEST_F(ParamFileTest, AFailedSaveKeepsThePreviousFile) {
    ASSERT_TRUE(SaveParams(dir.Path("a.kvx")));
    const auto before = ReadAll(dir.Path("a.kvx"));
    EXPECT_FALSE(SaveParams(dir.Path("no-such-dir/a.kvx")));
    EXPECT_FALSE(SaveParams(""));
    EXPECT_EQ(ReadAll(dir.Path("a.kvx")), before);
}

TEST_F(ParamFileTest, BackslashSeparatorsAreAccepted) {
    ASSERT_TRUE(MakeDirectory(dir.Path("sub")));
    // On a POSIX system a backslash is an ordinary character in a name, so without translation
    // this would create one file called sub\a.kvx next to the directory.
    ASSERT_TRUE(SaveParams(dir.Path("sub\\a.kvx")));
    EXPECT_TRUE(FileExists(dir.Path("sub/a.kvx")));
    EXPECT_TRUE(LoadParams(dir.Path("sub\\a.kvx")));
}

// The names of the blocks' bytes against their positions in the file.
struct NamedByte {
    const char* name;
    // Returns a reference into the set passed in, so the test can change the byte through it; a
    // lambda without captures converts to this plain pointer.
    std::uint8_t& (*at)(InstrumentParams&);
    std::size_t fileOffset;
};

// Turns the same expression into the label shown on failure and into the access, so the name and
// the byte can't disagree.
#define NAMED(field, index, offset) {#field "[" #index "]", [](InstrumentParams& p) -> std::uint8_t& { return p.field[index]; }, offset}

// An offset is the block's start plus the constant. In the smoothing block at 12667, Level(1) is 7
// bytes in, at 12674, and since a point takes 3 bytes with its time after its level, Time(32) is
// at 12674 + 31 * 3 + 1 = 12768. Rows with element 1 or 31 of an array also depend on the element
// size, and the rows for voices 1 and 32 pin both ends of a run of flags.
const NamedByte kNamedBytes[] = {
    NAMED(ResonanceParams, ResonanceBytes::kOn, 12518),
    NAMED(ResonanceParams, ResonanceBytes::kPointCount, 12520),
    NAMED(ResonanceParams, ResonanceBytes::kIntensity, 12521),
    NAMED(ResonanceParams, ResonanceBytes::Level(1), 12522),
    NAMED(ResonanceParams, ResonanceBytes::Time(16), 12568),
    NAMED(ResonanceParams, ResonanceBytes::VoiceFlag(1), 12570),
    NAMED(ResonanceParams, ResonanceBytes::VoiceFlag(32), 12601),
    NAMED(ResonanceParams, ResonanceBytes::HarmonicDepth(1), 12602),
    NAMED(ResonanceParams, ResonanceBytes::HarmonicDepth(64), 12665),
    NAMED(ResonanceParams, ResonanceBytes::kDepthAbove64, 12666),
    NAMED(SmoothingParams, SmoothingBytes::kOn, 12667),
    NAMED(SmoothingParams, SmoothingBytes::kMaximize, 12668),
    NAMED(SmoothingParams, SmoothingBytes::kKind, 12669),
    NAMED(SmoothingParams, SmoothingBytes::kPointCount, 12670),
    NAMED(SmoothingParams, SmoothingBytes::kLoopPoint, 12671),
    NAMED(SmoothingParams, SmoothingBytes::kMaxFrequency, 12672),
    NAMED(SmoothingParams, SmoothingBytes::kResonance, 12673),
    NAMED(SmoothingParams, SmoothingBytes::Level(1), 12674),
    NAMED(SmoothingParams, SmoothingBytes::Time(32), 12768),
    NAMED(SmoothingParams, SmoothingBytes::VoiceFlag(1), 12770),
    NAMED(SmoothingParams, SmoothingBytes::VoiceFlag(32), 12801),
    NAMED(FlangerParams, FlangerBytes::kOn, 12802),
    NAMED(FlangerParams, FlangerBytes::kSineWave, 12803),
    NAMED(FlangerParams, FlangerBytes::kOriginalDepth, 12804),
    NAMED(FlangerParams, FlangerBytes::UnitDepth(1), 12805),
    NAMED(FlangerParams, FlangerBytes::UnitDepth(8), 12812),
    NAMED(FlangerParams, FlangerBytes::Delay1(1), 12813),
    NAMED(FlangerParams, FlangerBytes::Delay2(8), 12828),
    NAMED(FlangerParams, FlangerBytes::Rate(1), 12829),
    NAMED(FlangerParams, FlangerBytes::Phase(8), 12844),
    NAMED(FlangerParams, FlangerBytes::VoiceFlag(1), 12845),
    NAMED(FlangerParams, FlangerBytes::VoiceFlag(32), 12876),
    NAMED(FlangerParams, FlangerBytes::kPointCount, 12877),
    NAMED(FlangerParams, FlangerBytes::kLoopPoint, 12878),
    NAMED(FlangerParams, FlangerBytes::kEnvelopeDepth, 12879),
    NAMED(FlangerParams, FlangerBytes::Level(1), 12883),
    NAMED(FlangerParams, FlangerBytes::kKind, 12982),
    NAMED(FlangerParams, FlangerBytes::kFeedback, 12983),
    NAMED(BandWidthParams, BandWidthBytes::kOn, 16381),
    NAMED(BandWidthParams, BandWidthBytes::kPointCount, 16382),
    NAMED(BandWidthParams, BandWidthBytes::kLoopPoint, 16383),
    NAMED(BandWidthParams, BandWidthBytes::Level(1), 16384),
    NAMED(BandWidthParams, BandWidthBytes::Time(24), 16454),
    NAMED(BandWidthParams, BandWidthBytes::VoiceFlag(1), 16456),
    NAMED(BandWidthParams, BandWidthBytes::VoiceFlag(32), 16487),
    NAMED(FilterSetups[1].bytes, CurveBytes::kPointCount, 9035),
    NAMED(FilterSetups[1].bytes, CurveBytes::kLoopPoint, 9036),
    NAMED(FilterSetups[1].bytes, CurveBytes::Level(1), 9040),
    NAMED(FilterSetups[1].bytes, CurveBytes::Time(32), 9134),
    NAMED(Transforms[0].bytes, CurveBytes::Level(2), 13061),
    NAMED(VoiceFilter[1], FilterBytes::kShape, 8714),
    NAMED(VoiceFilter[1], FilterBytes::kFirstFrom, 8715),
    NAMED(VoiceFilter[1], FilterBytes::kFirstTo, 8716),
    NAMED(VoiceFilter[1], FilterBytes::kStrength, 8717),
    NAMED(VoiceFilter[1], FilterBytes::kSecondFrom, 8718),
    NAMED(VoiceFilter[1], FilterBytes::kSecondTo, 8719),
    NAMED(VoiceFilter[1], FilterBytes::kNoMaximize, 8720),
    NAMED(VoiceTremolo[1], TremoloBytes::kRate, 12262),
    NAMED(VoiceTremolo[1], TremoloBytes::kDepth, 12263),
    NAMED(VoiceTremolo[1], TremoloBytes::kPhase, 12264),
    NAMED(GlobalTremolo, TremoloBytes::kDuration, 12357),
    NAMED(VoiceVibrato[0], VibratoBytes::kRate, 12358),
    NAMED(VoiceVibrato[31], VibratoBytes::kPhase, 12453),
    NAMED(GlobalVibrato, VibratoBytes::kDepth, 12985),
    NAMED(GlobalVibrato, VibratoBytes::kDelay, 12986),
    NAMED(VoiceGlissando[31], GlissandoBytes::kAmount, 12516),
    NAMED(VoiceGlissando[31], GlissandoBytes::kDuration, 12517),
    NAMED(GlobalGlissando, GlissandoBytes::kAmount, 8705),
    NAMED(RelativeTo, RelativeToBytes::kOn, 16488),
    NAMED(RelativeTo, RelativeToBytes::kNote, 16489),
};

#undef NAMED

TEST_F(ParamFileTest, EveryNamedByteIsStoredAtItsPositionInTheFile) {
    gParams = DefaultParams();
    ASSERT_TRUE(SaveParams(dir.Path("plain.kvx")));
    const auto plain = ReadAll(dir.Path("plain.kvx"));
    for (const NamedByte& n : kNamedBytes) {
        gParams = DefaultParams();
        std::uint8_t& b = n.at(gParams);
        // XOR with a non-zero mask changes the byte whatever its default is.
        b = static_cast<std::uint8_t>(b ^ 0xA5);
        ASSERT_TRUE(SaveParams(dir.Path("named.kvx")));
        const auto named = ReadAll(dir.Path("named.kvx"));
        ASSERT_EQ(named.size(), plain.size());
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (named[i] != plain[i]) changed.push_back(i);
        // Comparing with a one-element list demands both that the byte is at the stated offset and
        // that nothing else in the file changed with it.
        EXPECT_EQ(changed, std::vector<std::size_t>{n.fileOffset}) << n.name;
    }
}

}  // namespace
