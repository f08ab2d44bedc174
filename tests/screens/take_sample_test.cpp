// The take-sample screen on the scripted display with raw files made by the
// tests: the formats, the markers, Enter and Esc, names typed in another
// case, files that are no regular files, and the analysis of a portion.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

#include "screens/voice/raw_sample.h"
#include "screens/voice/take_sample.h"
#include "platform/key_codes.h"
#include "screens/screen_test_support.h"
#include "support/scratch_dir.h"
#include "ui/screen_probe.h"

namespace {

constexpr int kPeriod = 100;
// The wave of the fixtures: harmonics 1 and 3, the third at half the first.
constexpr double kPhase1 = 0.5;    // radians
constexpr double kPhase3 = -2.0;
constexpr int kExpectedPhase1 = 20;   // 0.5 / pi * 128, rounded
constexpr int kExpectedPhase3 = -81;  // -2.0 / pi * 128, rounded

double Wave(int t) {
    const double x = 2 * std::numbers::pi * t / kPeriod;
    return (std::sin(x + kPhase1) + 0.5 * std::sin(3 * x + kPhase3)) / 1.5;
}

struct Format {
    const char* name;
    bool sixteenBit, littleEndian, isSigned;
    const char* keys;  // typed on the screen to choose the format
};

// Periods of the wave in the format, as the file's bytes.
std::string RawWave(const Format& f, int periods) {
    std::string bytes;
    for (int t = 0; t < periods * kPeriod; ++t) {
        const int v = static_cast<int>(std::lround(Wave(t) * (f.sixteenBit ? 32000 : 125)));
        if (f.sixteenBit) {
            const auto u = static_cast<std::uint16_t>(f.isSigned ? v : v + 32768);
            const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            bytes += f.littleEndian ? lo : hi;
            bytes += f.littleEndian ? hi : lo;
        } else {
            bytes += static_cast<char>(f.isSigned ? v : v + 128);
        }
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A click in the window view on the column.
Script& ClickColumn(Script& s, int column, unsigned buttons = kLeftButton) {
    return HoldClick(s, 15 + column, 140, buttons);
}

// The screen's first steps: the name entry opens by itself; the name is
// typed and accepted, then the format keys are pressed.
Script& OpenByName(Script& s, const std::string& name, const std::string& keys = "") {
    s.WaitPasses(kHoldPasses).Text(name).Key(kKeyEnter).WaitPasses(kHoldPasses);
    for (const char c : keys) s.Key(c).WaitPasses(kHoldPasses);
    return s;
}

class TakeSampleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ResetTakeSample();
        gParams.HarmonicCount = 16;
    }
    void TearDown() override { ResetTakeSample(); }

    static void Run(Script& s, int voice = 1, int bank = 0) {
        ScriptedDisplay run(s);
        TakeSample(voice, bank);
        EXPECT_TRUE(run.Finished());
    }

    ScratchDir dir_;
};

}  // namespace

TEST_F(TakeSampleTest, OnePeriodOfTwoHarmonicsComesBackInEveryFormat) {
    const Format formats[] = {
        {"8-bit signed", false, true, true, ""},
        {"8-bit unsigned", false, true, false, "s"},
        {"16-bit little-endian signed", true, true, true, "b"},
        {"16-bit big-endian signed", true, false, true, "bi"},
        {"16-bit little-endian unsigned", true, true, false, "bs"},
        {"16-bit big-endian unsigned", true, false, false, "bis"},
    };
    for (const auto& f : formats) {
        for (const int bank : {0, 1}) {
            ResetTakeSample();
            ClearAllParams();
            gParams.HarmonicCount = 16;
            gParams.Harmonics[2][5] = 77;  // harmonics that the take clears
            gParams.ModHarmonics[2][5] = 77;
            gParams.VoiceShape[2] = 3;
            gParams.ModShape[2] = 3;
            const std::string path = dir_.Path("wave.raw");
            WriteFile(path, RawWave(f, 10));
            Script s;
            OpenByName(s, path, f.keys);
            ClickColumn(s, kPeriod);  // the end marker (both start at 0)
            s.Key(kKeyEnter);
            Run(s, 3, bank);

            const auto* amp = bank == 0 ? gParams.Harmonics[2] : gParams.ModHarmonics[2];
            const auto* phase = bank == 0 ? gParams.Phases[2] : gParams.ModPhases[2];
            SCOPED_TRACE(std::string(f.name) + (bank == 0 ? ", voice" : ", modulator"));
            EXPECT_EQ(amp[0], 255);
            EXPECT_NEAR(amp[2], 128, 3);
            for (const int k : {2, 4, 5, 6, 10, 16}) EXPECT_LE(amp[k - 1], 6) << "harmonic " << k;
            EXPECT_NEAR(phase[0], kExpectedPhase1, 1);
            EXPECT_NEAR(phase[2], kExpectedPhase3, 1);
            for (int k = 1; k <= 16; ++k) {
                if (amp[k - 1] == 0) {
                    EXPECT_EQ(phase[k - 1], 0) << "harmonic " << k;
                }
            }
            EXPECT_EQ(bank == 0 ? gParams.VoiceShape[2] : gParams.ModShape[2], 0);
            // The other bank is left alone.
            EXPECT_EQ((bank == 0 ? gParams.ModHarmonics[2] : gParams.Harmonics[2])[5], 77);
        }
    }
}

TEST_F(TakeSampleTest, MarkersOnTheFirstAndLastColumnTakeTheWholeWindow) {
    gParams.HarmonicCount = 32;
    const Format f{"8-bit signed", false, true, true, ""};
    // The window's 601st sample comes from the file, so the file ends right after it.
    WriteFile(dir_.Path("six.raw"), RawWave(f, 6) + std::string(1, '\0'));
    Script s;
    OpenByName(s, dir_.Path("six.raw"));
    ClickColumn(s, 600);
    s.Call([] {
        EXPECT_EQ(GetPixel(15, 101), 12);   // start marker on column 0
        EXPECT_EQ(GetPixel(615, 101), 11);  // end marker on column 600
    });
    s.Key(kKeyEnter);
    Run(s);
    // Six periods: the wave's harmonics 1 and 3 are the portion's 6 and 18.
    EXPECT_EQ(gParams.Harmonics[0][5], 255);
    EXPECT_NEAR(gParams.Harmonics[0][17], 128, 3);
    EXPECT_LE(gParams.Harmonics[0][0], 6);
}

TEST_F(TakeSampleTest, EscLeavesTheVoiceAsItWas) {
    const Format f{"8-bit signed", false, true, true, ""};
    WriteFile(dir_.Path("wave.raw"), RawWave(f, 10));
    MakeSounding(1, 6, 2);
    gParams.Phases[0][1] = 33;
    const InstrumentParams before = gParams;
    Script s;
    OpenByName(s, dir_.Path("wave.raw"));
    ClickColumn(s, kPeriod);
    s.Key(kKeyEsc);
    Run(s);
    EXPECT_EQ(std::memcmp(&before, &gParams, sizeof gParams), 0);
}

TEST_F(TakeSampleTest, ANameTypedInAnotherCaseFindsTheFile) {
    const Format f{"8-bit signed", false, true, true, ""};
    WriteFile(dir_.Path("Mixed_Case.RAW"), RawWave(f, 10));
    Script s;
    OpenByName(s, dir_.Path("mixed_case.raw"));
    ClickColumn(s, kPeriod);
    s.Key(kKeyEnter);
    Run(s);
    EXPECT_EQ(gParams.Harmonics[0][0], 255);
    EXPECT_EQ(ResolveSampleFileName(dir_.Path("MIXED_CASE.raw")), dir_.Path("Mixed_Case.RAW"));
    EXPECT_EQ(ResolveSampleFileName(dir_.Path("Mixed_Case.RAW")), dir_.Path("Mixed_Case.RAW"));
    EXPECT_EQ(ResolveSampleFileName(dir_.Path("other.raw")), "");
}

TEST_F(TakeSampleTest, WhatCannotBeOpenedLeavesTheViewsEmptyAndEnterGivesASilentVoice) {
    ASSERT_EQ(::mkfifo(dir_.Path("pipe").c_str(), 0600), 0);
    for (const std::string& name : {dir_.Path("missing.raw"), dir_.Path(), dir_.Path("pipe"), std::string("/dev/zero")}) {
        ResetTakeSample();
        MakeSounding(1, 6);
        Script s;
        OpenByName(s, name);
        ClickColumn(s, kPeriod);
        s.Call([] {
            EXPECT_TRUE(InkIn(15, 60, 615, 92).Empty());
            EXPECT_TRUE(InkIn(15, 200, 415, 284).Empty());
        });
        s.Key(kKeyEnter);
        Run(s);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(gParams.Harmonics[0][k], 0) << name << " harmonic " << k + 1;
    }
}

TEST_F(TakeSampleTest, NameFormatAndMarkersAreKeptForTheNextVisit) {
    const Format f{"16-bit big-endian signed", true, false, true, "bi"};
    WriteFile(dir_.Path("wave.raw"), RawWave(f, 10));
    Script first;
    OpenByName(first, dir_.Path("wave.raw"), f.keys);
    ClickColumn(first, kPeriod);
    first.Key(kKeyEsc);
    Run(first);
    // No entry on arrival this time: Enter takes the same portion at once.
    Script second;
    second.WaitPasses(kHoldPasses).Key(kKeyEnter);
    Run(second);
    EXPECT_EQ(gParams.Harmonics[0][0], 255);
    EXPECT_NEAR(gParams.Harmonics[0][2], 128, 3);
}

TEST_F(TakeSampleTest, MarkersKeepThreeColumnsApartAndTheRightButtonMovesThePortion) {
    const Format f{"8-bit signed", false, true, true, ""};
    WriteFile(dir_.Path("wave.raw"), RawWave(f, 10));
    const auto markersAt = [](int start, int end) {
        return [start, end] {
            EXPECT_EQ(GetPixel(15 + start, 101), 12) << start;
            EXPECT_EQ(GetPixel(15 + end, 101), 11) << end;
        };
    };
    MakeSounding(1, 6);
    Script s;
    OpenByName(s, dir_.Path("wave.raw"));
    ClickColumn(s, 4);  // the end marker (both start at 0, the pointer right of them)
    ClickColumn(s, 2);  // as near to both: the end one would come within 2 columns of the start: refused
    s.Call(markersAt(0, 4));
    ClickColumn(s, 1);  // the start marker, the nearer one, 3 columns from the end
    s.Call(markersAt(1, 4));
    ClickColumn(s, 300, kRightButton);
    s.Call(markersAt(300, 303));
    ClickColumn(s, 598, kRightButton);  // the end would pass column 600: refused
    s.Call(markersAt(300, 303));
    ClickColumn(s, 597, kRightButton);  // the end on column 600
    s.Call(markersAt(597, 600));
    s.Key(kKeyEnter);
    Run(s);
    // A portion of 3 samples has no harmonic to give: the voice is silent.
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(gParams.Harmonics[0][k - 1], 0) << k;
}

TEST_F(TakeSampleTest, SilenceOfUnsignedDataIsAFlatLineThroughTheMiddle) {
    WriteFile(dir_.Path("silent.raw"), std::string(1000, '\x80'));
    Script s;
    OpenByName(s, dir_.Path("silent.raw"));
    // Taken as signed, 0x80 is the lowest value: the bottom row.
    // (Column 0 holds both markers, so the trace is looked at from column 1 on.)
    s.Call([] { EXPECT_EQ(InkIn(16, 100, 615, 184).bottom, 100); });
    s.Key('s').WaitPasses(kHoldPasses).Call([] {
        const Ink ink = InkIn(16, 100, 615, 184);
        EXPECT_EQ(ink.top, 142);
        EXPECT_EQ(ink.bottom, 142);
        EXPECT_EQ(ink.Width(), 599);
    });
    s.Key(kKeyEsc);
    Run(s);
}

TEST_F(TakeSampleTest, TheScreenWithAFileLoadedLooksAsStored) {
    const Format f{"8-bit signed", false, true, true, ""};
    WriteFile(dir_.Path("wave.raw"), RawWave(f, 40));
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    Script s;
    OpenByName(s, "wave.raw");
    ClickColumn(s, kPeriod);
    s.WaitPasses(200).Call([] { CheckShot("take_sample_loaded"); }).Key(kKeyEsc);
    Run(s);
    std::filesystem::current_path(before);
}

TEST(PortionAnalysis, TheMarkersLimitTheHarmonicsTaken) {
    std::mt19937 random(7);
    std::vector<std::int16_t> noise(601);
    for (auto& v : noise) v = static_cast<std::int16_t>(static_cast<int>(random() % 60000) - 30000);
    struct Case {
        int start, end, harmonics;
    } cases[] = {{0, 100, 49}, {200, 100, 49}, {50, 60, 4}, {5, 5, 0}, {0, 600, 64}};
    for (const auto& c : cases) {
        const TakenHarmonics taken = TakeHarmonics(noise, c.start, c.end, 64);
        int last = 0;
        for (int k = 1; k <= 64; ++k)
            if (taken.amplitudes[static_cast<std::size_t>(k - 1)] != 0) last = k;
        EXPECT_EQ(last, c.harmonics) << c.start << ".." << c.end;
    }
}

TEST(PortionAnalysis, SamplesConvertFromTheirMostSignificantByte) {
    EXPECT_EQ(ConvertSample(0x00, true), 0);
    EXPECT_EQ(ConvertSample(0x7F, true), 127 * 255);
    EXPECT_EQ(ConvertSample(0x80, true), -128 * 255);
    EXPECT_EQ(ConvertSample(0x80, false), 128);  // silence of unsigned data: the middle row
    EXPECT_EQ(ConvertSample(0xFF, false), 32513);
    EXPECT_EQ(ConvertSample(0x00, false), -32768);
}
