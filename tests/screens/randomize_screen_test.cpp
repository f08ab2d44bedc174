// The randomization of phases and frequency offsets, and the randomize
// screen driven by scripted presses: the options, the voice cells, the band
// size slider, and Esc against Enter, "Randomize" and "Exit".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/setup/randomize_screen.h"
#include "screens/setup/voice_randomizer.h"
#include "ui/screen_probe.h"

namespace {

// Compares every byte of the two structs, so a change to any field fails the check, not only one
// to the phases or the offsets.
bool SameParams(const InstrumentParams& a, const InstrumentParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Voices first..last sounding (4 harmonics) with phases 10, 20, 30, 40.
void SoundingVoices(int first, int last, int shape = 0) {
    for (int v = first; v <= last; ++v) {
        MakeSounding(v, 4, shape);
        for (int k = 0; k < 4; ++k) gParams.Phases[v - 1][k] = static_cast<std::int8_t>(10 * (k + 1));
    }
}

// Phases are stored signed, but the tests calculate on the circle 0..255: a stored -1 reads as 255
// here. k counts harmonics from 1, so harmonic k sits at index k - 1.
int PhaseByte(const std::int8_t* phases, int k) { return static_cast<std::uint8_t>(phases[k - 1]); }

class RandomizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearAllParams();
        // Voice 1 is emptied after the general clear, so that its harmonics in these tests come
        // from SoundingVoices alone and no start-up content takes part in the draw.
        std::fill(std::begin(gParams.Harmonics[0]), std::end(gParams.Harmonics[0]), 0);
    }
    // googletest builds a new fixture for each test, so every test starts at the same point of the
    // sequence whatever ran before it. Loops inside a test go on drawing from where the last pass
    // stopped.
    RandomSource random{1234};
};

class RandomizeScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The screen draws from its own shared source, which outlives a test. Seeding it here
        // keeps one test's draws from depending on how many an earlier test used.
        RandomizeRandomSource().Seed(99);
    }
};

}  // namespace

TEST_F(RandomizeTest, TheOpeningOptionsChangeNothing) {
    SoundingVoices(1, 16);
    const InstrumentParams before = gParams;
    // Default options must be a no-op even with all 16 voices sounding. The other tests rely on
    // this: they turn on just the part they examine.
    RandomizeVoices(gParams, RandomizeOptions{}, random);
    EXPECT_TRUE(SameParams(before, gParams));
}

TEST_F(RandomizeTest, GroupPhasesMoveASineVoiceInTimeAndLeaveEmptyHarmonicsAlone) {
    SoundingVoices(1, 1);
    gParams.Phases[0][5] = 0;   // harmonic 6 has no amplitude
    gParams.Phases[0][40] = 0;  // nor harmonic 41
    const InstrumentParams before = gParams;
    RandomizeOptions o;
    o.phases = true;
    // SoundingVoices gives the voice shape 0, the sine, so this is the option that picks the group
    // shift here.
    o.sineIndividual = false;
    RandomizeVoices(gParams, o, random);
    // Harmonic 1 moves by the shift itself, so the shift is read back from it. The 256 is added
    // before the remainder because C++ keeps the sign of a negative dividend: from 10 to 4 is -6,
    // which becomes 250.
    const int shift = (PhaseByte(gParams.Phases[0], 1) - PhaseByte(before.Phases[0], 1) + 256) % 256;
    for (int k = 1; k <= 4; ++k) {
        const int moved = (PhaseByte(gParams.Phases[0], k) - PhaseByte(before.Phases[0], k) + 256) % 256;
        // A delay in time turns harmonic k by k times the angle of harmonic 1, so the waveform
        // keeps its form. With a shift of 100, harmonic 3 moves by 300, which wraps to 44.
        EXPECT_EQ(moved, (k * shift) % 256) << "harmonic " << k;
    }
    EXPECT_EQ(gParams.Phases[0][5], 0);
    EXPECT_EQ(gParams.Phases[0][40], 0);
}

TEST_F(RandomizeTest, IndividualPhasesStayBelow255AndOnlySelectedVoicesChange) {
    SoundingVoices(1, 4);
    const InstrumentParams before = gParams;
    RandomizeOptions o;
    o.phases = true;
    // selected is indexed from 0, so this takes out voice 3, the one missing from the loop below.
    o.selected[2] = false;
    RandomizeVoices(gParams, o, random);
    int changed = 0;
    for (int v : {1, 2, 4})
        for (int k = 1; k <= 4; ++k) {
            EXPECT_LT(PhaseByte(gParams.Phases[v - 1], k), 255);
            changed += gParams.Phases[v - 1][k - 1] != before.Phases[v - 1][k - 1];
        }
    // Twelve phases are drawn, three voices with four harmonics each. A draw may happen to equal
    // the old phase, so the test asks for more than half to differ, not for all twelve.
    EXPECT_GT(changed, 6);
    // A phase takes one byte, so the harmonic count serves as the byte count. The whole bank is
    // compared, the silent harmonics included.
    EXPECT_EQ(std::memcmp(gParams.Phases[2], before.Phases[2], kMaxHarmonics), 0);
}

TEST_F(RandomizeTest, AHarmonicCountOfZeroLeavesEveryPhaseAlone) {
    // A foreign file's count of 0 leaves no harmonic to sound, so none is randomized.
    SoundingVoices(1, 2);
    // Voice 2 also gets a modulator with an amplitude, so the comparison of the whole parameter
    // set covers the modulator phases as well as the voices' own.
    gParams.TransformType[1] = 1;
    gParams.ModHarmonics[1][0] = 100;
    gParams.HarmonicCount = 0;
    const InstrumentParams before = gParams;
    for (const bool individual : {true, false}) {
        RandomizeOptions o;
        o.phases = true;
        o.sineIndividual = individual;
        o.otherIndividual = individual;
        // The parameters are not restored between the two passes, because neither may change them.
        // A change made by the individual pass would therefore fail the group pass too.
        RandomizeVoices(gParams, o, random);
        EXPECT_TRUE(SameParams(before, gParams)) << (individual ? "individual" : "group");
    }
}

TEST_F(RandomizeTest, ATransformVoicesModulatorPhasesFollowTheTransformOption) {
    for (const bool option : {true, false}) {
        ClearAllParams();
        SoundingVoices(1, 1);
        gParams.TransformType[0] = 1;
        // The modulator sounds on harmonics 1 and 3 with harmonic 2 silent between them, so one
        // draw shows both the group rule and the rule for empty harmonics.
        gParams.ModHarmonics[0][0] = 100;
        gParams.ModHarmonics[0][2] = 100;
        gParams.ModPhases[0][0] = 5;
        gParams.ModPhases[0][2] = 7;
        gParams.ModShape[0] = 3;
        const InstrumentParams before = gParams;
        RandomizeOptions o;
        o.phases = true;
        o.transformPhases = option;
        o.otherIndividual = false;  // the modulator's shape is not the sine: a group shift
        RandomizeVoices(gParams, o, random);
        if (!option) {
            // With the option off the modulator's whole bank must stay, although phases as such
            // are on.
            EXPECT_EQ(std::memcmp(gParams.ModPhases[0], before.ModPhases[0], kMaxHarmonics), 0);
            continue;
        }
        const int shift = (PhaseByte(gParams.ModPhases[0], 1) - 5 + 256) % 256;
        // The start phases 5 and 7 differ, so movements are compared and not end values. With a
        // shift of 90, harmonic 1 goes from 5 to 95 and harmonic 3 from 7 to 277, which wraps to
        // 21: moved by 14, and 270 modulo 256 is 14 too.
        EXPECT_EQ((PhaseByte(gParams.ModPhases[0], 3) - 7 + 256) % 256, (3 * shift) % 256);
        EXPECT_EQ(gParams.ModPhases[0][1], 0);
    }
}

TEST_F(RandomizeTest, AVoiceWithoutHarmonicsNeverGetsAnOffset) {
    for (const FrequencyOrder order : {FrequencyOrder::None, FrequencyOrder::Ascending, FrequencyOrder::Descending}) {
        ClearAllParams();
        // The clear inside the loop undoes the fixture's emptying of voice 1, so it is repeated
        // for each order.
        std::fill(std::begin(gParams.Harmonics[0]), std::end(gParams.Harmonics[0]), 0);
        SoundingVoices(1, 3);
        SoundingVoices(5, 6);
        gParams.Harmonics[6][50] = 99;  // voice 7: only above the harmonic count
        // The count is lowered below harmonic 51, the one amplitude voice 7 has, so the voice
        // counts as empty although its bank is not all zero.
        gParams.HarmonicCount = 32;
        // A value the voice could not have by default: it tells "left alone" from "set to 0",
        // which is what the empty voices show.
        gParams.VoiceDetune[5] = 321;
        RandomizeOptions o;
        o.frequencies = true;
        o.order = order;
        o.selected[5] = false;
        RandomizeVoices(gParams, o, random);
        for (int v : {4, 7, 8, 16}) EXPECT_EQ(gParams.VoiceDetune[v - 1], 0) << "voice " << v;
        EXPECT_EQ(gParams.VoiceDetune[5], 321) << "not selected";
        // Without this the checks above would also pass if no voice had been randomized at all.
        EXPECT_NE(gParams.VoiceDetune[0], 0);
    }
}

TEST_F(RandomizeTest, AscendingWithBand96SpreadsTo12288WithOneEndExact) {
    for (const FrequencyOrder order : {FrequencyOrder::Ascending, FrequencyOrder::Descending}) {
        for (const int last : {2, 8, 16}) {
            ClearAllParams();
            SoundingVoices(1, last);
            RandomizeOptions o;
            o.frequencies = true;
            o.order = order;
            RandomizeVoices(gParams, o, random);
            // Multiplying by the sign turns a descending run into an ascending one, so the same
            // comparisons serve both orders.
            const int sign = order == FrequencyOrder::Ascending ? 1 : -1;
            for (int v = 2; v <= last; ++v)
                EXPECT_GT(sign * gParams.VoiceDetune[v - 1], sign * gParams.VoiceDetune[v - 2]) << v;
            const int first = gParams.VoiceDetune[0], end = gParams.VoiceDetune[last - 1];
            // The band counts 128 units a step, and 96 x 128 = 12288. The draw decides which end
            // is exact, so the larger of the two magnitudes is tested.
            EXPECT_EQ(std::max(std::abs(first), std::abs(end)), 12288) << last;
            // Each end may miss its limit by one voice's share of the full width of 24576: 12288
            // for 2 voices, 3072 for 8 and 1536 for 16.
            EXPECT_NEAR(first, -sign * 12288, 12288 * 2 / last) << last;
            EXPECT_NEAR(end, sign * 12288, 12288 * 2 / last) << last;
        }
    }
}

TEST_F(RandomizeTest, NoOrderSpreadsWithinTheBand) {
    SoundingVoices(1, 16);
    RandomizeOptions o;
    o.frequencies = true;
    o.order = FrequencyOrder::None;
    o.bandSize = 250;
    RandomizeVoices(gParams, o, random);
    // For a band of 250 the limit is 250 x 127.5 = 31875, a little inside the 32000 that 250 x 128
    // would give.
    for (int v = 1; v <= 16; ++v) EXPECT_LE(std::abs(static_cast<int>(gParams.VoiceDetune[v - 1])), 31875);
    o.bandSize = 0;
    // This run starts from the offsets of the first, so it shows that a band of 0 writes zeros and
    // does not merely skip the voices.
    RandomizeVoices(gParams, o, random);
    for (int v = 1; v <= 16; ++v) EXPECT_EQ(gParams.VoiceDetune[v - 1], 0);
}

TEST_F(RandomizeTest, TheSameSeedGivesTheSameResult) {
    SoundingVoices(1, 16);
    const InstrumentParams start = gParams;
    RandomizeOptions o;
    o.phases = true;
    o.frequencies = true;
    o.order = FrequencyOrder::None;
    // Two sources are needed because drawing advances a source: using one twice would go on in its
    // sequence, not repeat it.
    RandomSource a(7), b(7);
    RandomizeVoices(gParams, o, a);
    const InstrumentParams first = gParams;
    // Group phases are shifts of the old ones, so the result depends on the parameters as well as
    // the seed. Both runs must start from the same set.
    gParams = start;
    RandomizeVoices(gParams, o, b);
    EXPECT_TRUE(SameParams(first, gParams));
    // Guards against a randomizer that does nothing, which would pass the comparison above.
    EXPECT_FALSE(SameParams(first, start));
}

TEST_F(RandomizeScreenTest, EscLeavesEverythingAsItWasAndExitRandomizes) {
    SoundingVoices(1, 4);
    const InstrumentParams before = gParams;
    {
        Script s;
        HoldClick(s, 60, 45);   // phases on
        HoldClick(s, 440, 45);  // frequencies on
        s.Key(kKeyEsc);
        // The inner block ends this display before the second run makes its own, so the two
        // scripts never overlap.
        ScriptedDisplay run(s);
        RandomizeScreen();
        EXPECT_TRUE(run.Finished());
        EXPECT_TRUE(SameParams(before, gParams));
    }
    // A new opening of the screen, so both options are clicked again: the checks at the end need
    // phases and frequencies to be on.
    Script s;
    HoldClick(s, 60, 45);
    HoldClick(s, 440, 45).Call([] { CheckShot("randomize-screen"); });
    // Written out in place of HoldClick, which waits 40 more passes after the release. The release
    // over "Exit" closes the screen, so nothing would be left to run those passes.
    s.MoveTo(30, 465).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses).Release();
    ScriptedDisplay run(s);
    RandomizeScreen();
    EXPECT_FALSE(SameParams(before, gParams));
    const int first = gParams.VoiceDetune[0], last = gParams.VoiceDetune[3];
    EXPECT_LT(first, last) << "ascending";
    EXPECT_EQ(std::max(std::abs(first), std::abs(last)), 12288) << "band 96";
    EXPECT_NE(std::memcmp(gParams.Phases[0], before.Phases[0], 4), 0);
}

TEST_F(RandomizeScreenTest, EnterAndTheRandomizeButtonRandomizeTheSelectedVoicesWithTheChosenOptions) {
    for (const bool byButton : {false, true}) {
        ClearAllParams();
        SoundingVoices(1, 4);
        const InstrumentParams before = gParams;
        Script s;
        HoldClick(s, 440, 45);   // frequencies on
        HoldClick(s, 465, 75);   // "Desc."
        HoldClick(s, 565, 50);   // band size 2 x 60
        HoldClick(s, 80, 120);   // voice 2 not selected
        if (byButton) {
            s.MoveTo(80, 463).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses).Release();
        } else {
            s.Key(kKeyEnter);
        }
        ScriptedDisplay run(s);
        RandomizeScreen();
        EXPECT_EQ(gParams.VoiceDetune[1], 0) << "voice 2 was not selected";
        const int first = gParams.VoiceDetune[0], last = gParams.VoiceDetune[3];
        // Voice 2 is left out of the order, so the descending run goes from voice 1 straight to 3
        // and then 4.
        EXPECT_GT(first, gParams.VoiceDetune[2]) << "descending";
        EXPECT_GT(gParams.VoiceDetune[2], last);
        // 120 x 128 = 15360. The default band would give 12288, so this also proves that the
        // slider press was taken.
        EXPECT_EQ(std::max(std::abs(first), std::abs(last)), 120 * 128) << "band 120";
        EXPECT_TRUE(std::memcmp(gParams.Phases, before.Phases, sizeof gParams.Phases) == 0) << "phases off";
    }
}

TEST_F(RandomizeScreenTest, AHarmonicCountOfZeroDrawsEveryCellSilent) {
    // As on the start screen: a foreign file's count of 0 sounds silent, so the sketch is flat.
    SoundingVoices(1, 1);
    gParams.HarmonicCount = 0;
    Script s;
    s.WaitPasses(kHoldPasses).Call([] {
        // The middle row of voice 1's cell, 120. A silent voice is a straight line there, and ink
        // of colour 10 on another row would be a waveform.
        const int centre = 110 + 20 / 2;
        int off = 0, on = 0;
        for (int x = 22; x <= 54; ++x)
            for (int y = 111; y <= 129; ++y)
                if (GetPixel(x, y) == 10) (y == centre ? on : off) += 1;
        EXPECT_EQ(off, 0);
        // The scan covers 33 columns. Asking for more than 30 keeps a blank cell from passing as a
        // flat one.
        EXPECT_GT(on, 30);
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    RandomizeScreen();
    EXPECT_TRUE(run.Finished());
}

TEST_F(RandomizeScreenTest, ADragAcrossTheCellsPaintsTheFirstCellsNewState) {
    SetVoiceGrid(true);
    SoundingVoices(1, 32);
    Script s;
    s.MoveTo(30, 120).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    // The steps of 10 are much shorter than a cell, so none is jumped over. Cells are 46 apart
    // (voice 1 starts at 20, voice 6 at 250), which puts the last stop, 220, in voice 5.
    for (int x = 30; x <= 220; x += 10) s.MoveTo(x, 120).WaitPasses(4);
    s.Release().WaitPasses(kHoldPasses);
    HoldClick(s, 30, 225, kRightButton);  // voice 25 stays selected with the right button
    HoldClick(s, 440, 45).Call([] {
        CheckShot("randomize-screen-32");
        EXPECT_EQ(GetPixel(20, 110), 1) << "voice 1 not selected: its frame in colour 1";
        EXPECT_EQ(GetPixel(250, 110), 9) << "voice 6 selected";
    });
    s.Key(kKeyEnter);
    ScriptedDisplay run(s);
    RandomizeScreen();
    // The first cell went from selected to not selected, and the drag gave that state to the cells
    // after it. None of them was toggled by itself.
    for (int v = 1; v <= 5; ++v) EXPECT_EQ(gParams.VoiceDetune[v - 1], 0) << "voice " << v;
    for (int v : {6, 25, 32}) EXPECT_NE(gParams.VoiceDetune[v - 1], 0) << "voice " << v;
}
