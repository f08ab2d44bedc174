#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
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
    p.VoiceCount = 16;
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
    for (int i = 57; i < 85; ++i) EXPECT_EQ(file[i], 0) << i;
    for (std::size_t i = 16490; i < 17002; ++i) ASSERT_EQ(file[i], 0) << i;
}

TEST_F(ParamFileTest, FortyEightCharacterNameIsStoredWhole) {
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
    badSignature[34] ^= 0x20;  // one character of the signature
    auto oldSizeBadSignature = std::vector<std::uint8_t>(good.begin(), good.begin() + 16487);
    oldSizeBadSignature[1] = 'Q';
    const std::vector<std::vector<std::uint8_t>> refused = {shorter, longer, badSignature,
                                                            oldSizeBadSignature, {}};
    ClearAllParams();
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
    ClearAllParams();
    ASSERT_TRUE(LoadParams(dir.Path("a.kvx")));
    EXPECT_DOUBLE_EQ(gNoteFrequency, 440.0);
}

// Builds an older 16487-byte file from a current image, moving the tail.
std::vector<std::uint8_t> OldLayoutOf(const std::vector<std::uint8_t>& cur) {
    std::vector<std::uint8_t> old(16487, 0);
    std::memcpy(old.data(), cur.data(), 12667);
    std::uint8_t* s = old.data() + 12667;
    const std::uint8_t* c = cur.data() + 12667;
    s[0] = c[0];
    s[1] = c[1];
    s[2] = 0xEE;  // ignored
    s[3] = c[3];
    s[4] = c[4];
    s[5] = 0xEE;  // ignored
    std::memcpy(s + 6, c + 7, 96);
    std::memcpy(s + 102, c + 103, 32);
    std::memcpy(old.data() + 12801, cur.data() + 12802, 180);
    std::memcpy(old.data() + 12981, cur.data() + 12984, 16487 - 12981);
    return old;
}

TEST_F(ParamFileTest, OlderLayoutIsMappedAndSavedInTheCurrentOne) {
    FillWithPattern(gParams, 3);
    gParams.SmoothingParams[2] = 9;
    gParams.SmoothingParams[5] = 9;
    gParams.SmoothingParams[6] = 9;
    gParams.FlangerParams[180] = 9;
    gParams.FlangerParams[181] = 9;
    ASSERT_TRUE(SaveParams(dir.Path("cur.kvx")));
    auto expected = ReadAll(dir.Path("cur.kvx"));
    WriteBytes(dir.Path("old.kvx"), OldLayoutOf(expected));

    ClearAllParams();
    ASSERT_TRUE(LoadParams(dir.Path("old.kvx")));
    EXPECT_EQ(gParams.SmoothingParams[2], 0);
    EXPECT_EQ(gParams.SmoothingParams[5], 170);
    EXPECT_EQ(gParams.SmoothingParams[6], 64);
    EXPECT_EQ(gParams.FlangerParams[180], 0);
    EXPECT_EQ(gParams.FlangerParams[181], 0);

    ASSERT_TRUE(SaveParams(dir.Path("resaved.kvx")));
    const auto resaved = ReadAll(dir.Path("resaved.kvx"));
    ASSERT_EQ(resaved.size(), 17002u);
    // Same bytes as the original current file, except the fixed values.
    expected[12667 + 2] = 0;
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
    ASSERT_TRUE(SaveParams(dir.Path("sub\\a.kvx")));
    EXPECT_TRUE(FileExists(dir.Path("sub/a.kvx")));
    EXPECT_TRUE(LoadParams(dir.Path("sub\\a.kvx")));
}

}  // namespace
