/*
 * Checks that a configuration file is read into the global settings and parameters and written
 * back byte for byte. Each test starts from cleared globals, builds a 29-byte image, alters or
 * damages it where needed, writes it to a scratch file and hands the path to LoadConfig. The tests
 * then inspect gParams and gSettings, since that is where a load delivers its values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "params/config_file.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

// Byte 0 is the signature length 10, bytes 1 to 10 its text, byte 11 stays 0, and bytes 12 to 28
// hold the 17 one-byte fields in the order LoadsEveryField checks them.
std::vector<std::uint8_t> ValidConfig() {
    std::vector<std::uint8_t> d(29, 0);
    d[0] = 10;
    const std::string sig = "KVXCFGVesh";
    std::copy(sig.begin(), sig.end(), d.begin() + 1);
    const std::uint8_t fields[17] = {48, 32, 7, 8, 0, 1, 0, 1, 0, 0, 0, 1, 1, 4, 5, 3, 20};
    std::copy(fields, fields + 17, d.begin() + 12);
    return d;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both are globals shared by all tests, and the refusal test relies on the defaults 16, 5
        // and 15 being in place.
        gSettings = Settings{};
        ClearAllParams();
    }
    ScratchDir dir;
};

TEST_F(ConfigFileTest, LoadsEveryField) {
    WriteBytes(dir.Path("k.cfg"), ValidConfig());
    ASSERT_TRUE(LoadConfig(dir.Path("k.cfg")));
    EXPECT_EQ(gParams.HarmonicCount, 48);
    EXPECT_EQ(gParams.VoiceCount, 32);  // 32 voices although a cleared set has 16
    EXPECT_EQ(gVoiceCountChoice, 2);
    EXPECT_EQ(gParams.SpareByte, 7);
    EXPECT_EQ(gSettings.SampleRateIndex, 8);
    // The file stores only index 8; the rate is looked up from it on load.
    EXPECT_EQ(gSettings.SampleRate, 66976);
    EXPECT_EQ(gSettings.WavOutput, 0);
    EXPECT_EQ(gSettings.RealTimeOff, 1);
    EXPECT_EQ(gSettings.RealDraw, 0);
    EXPECT_EQ(gSettings.Maximize, 1);
    EXPECT_EQ(gParams.FreqScaleMode, 0);
    EXPECT_EQ(gSettings.UseFlats, 0);
    EXPECT_EQ(gParams.DecayDependsOnFreq, 0);
    EXPECT_EQ(gSettings.ConstDuration, 1);
    EXPECT_EQ(gSettings.HighQuality, 1);
    EXPECT_EQ(gSettings.SbPortChoice, 4);
    EXPECT_EQ(gSettings.SbIrqChoice, 5);
    EXPECT_EQ(gSettings.TestChorus, 3);
    EXPECT_EQ(gSettings.MouseSensitivity, 20);
}

TEST_F(ConfigFileTest, SaveWritesWhatLoadReads) {
    WriteBytes(dir.Path("in.cfg"), ValidConfig());
    ASSERT_TRUE(LoadConfig(dir.Path("in.cfg")));
    ASSERT_TRUE(SaveConfig(dir.Path("out.cfg")));
    std::ifstream in(dir.Path("out.cfg"), std::ios::binary);
    const std::vector<std::uint8_t> out{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(out, ValidConfig());
}

TEST_F(ConfigFileTest, ForeignFilesAreIgnoredEntirely) {
    auto lastSignatureChar = ValidConfig();
    // Byte 10 is the last signature character, so a comparison that stopped one short would let
    // this file through.
    lastSignatureChar[10] = 'X';
    auto shorter = ValidConfig();
    shorter.pop_back();
    auto longer = ValidConfig();
    longer.push_back(0);
    auto badLength = ValidConfig();
    badLength[0] = 9;
    for (const auto& bytes : {lastSignatureChar, shorter, longer, badLength}) {
        WriteBytes(dir.Path("k.cfg"), bytes);
        EXPECT_FALSE(LoadConfig(dir.Path("k.cfg")));
        EXPECT_EQ(gParams.VoiceCount, 16);
        EXPECT_EQ(gSettings.SampleRateIndex, 5);
        EXPECT_EQ(gSettings.MouseSensitivity, 15);
    }
    EXPECT_FALSE(LoadConfig(dir.Path("missing.cfg")));
}

TEST_F(ConfigFileTest, OutOfRangeRateIndexIsKeptButTheRateStaysInTheTable) {
    auto bytes = ValidConfig();
    // Byte 15 is the fourth field, the rate index.
    bytes[15] = 200;
    WriteBytes(dir.Path("k.cfg"), bytes);
    ASSERT_TRUE(LoadConfig(dir.Path("k.cfg")));
    EXPECT_EQ(gSettings.SampleRateIndex, 200);
    EXPECT_EQ(gSettings.SampleRate, 96000);
}

}  // namespace
