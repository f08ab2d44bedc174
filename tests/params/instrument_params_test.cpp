/*
 * Checks the default sound parameters, the resets that restore them, the bounds of envelope access
 * and the note conversions. A test that needs particular starting contents puts them in gParams
 * itself, because the globals survive from one test to the next. Results are read through the
 * layout constants or through an EnvelopeRef, a view that reads and writes the block it was made
 * from. Voices, harmonics and curve points count from 1, while the arrays are indexed from 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"

namespace {

TEST(ClearAllParams, LeavesVoiceOneAsAPureFirstHarmonic) {
    ClearAllParams();
    for (int v = 1; v <= kMaxVoices; ++v) {
        for (int k = 1; k <= kMaxHarmonics; ++k) {
            // Only the first harmonic of voice 1 is non-zero here, whereas in ModHarmonics the
            // first harmonic of each voice is 255.
            const int expected = (v == 1 && k == 1) ? 255 : 0;
            ASSERT_EQ(gParams.Harmonics[v - 1][k - 1], expected) << v << "/" << k;
            ASSERT_EQ(gParams.ModHarmonics[v - 1][k - 1], k == 1 ? 255 : 0) << v << "/" << k;
        }
    }
}

TEST(ClearAllParams, SetsTheDocumentedDefaults) {
    gParams.VoiceCount = 32;
    gSettings.ConstDuration = 1;
    ClearAllParams();
    const InstrumentParams& p = gParams;
    EXPECT_EQ(p.VoiceCount, 16);
    EXPECT_EQ(gVoiceCountChoice, 1);
    EXPECT_EQ(p.HarmonicCount, 32);
    EXPECT_EQ(p.Note, 39);
    EXPECT_EQ(p.SoundLength, 16380);
    EXPECT_EQ(p.GlobalAttackDepth, 65535);
    EXPECT_EQ(gSettings.ConstDuration, 0);
    EXPECT_EQ(p.RelativeTo[RelativeToBytes::kOn], 0);
    EXPECT_EQ(p.RelativeTo[RelativeToBytes::kNote], 39);
    EXPECT_EQ(p.GlobalGlissando[GlissandoBytes::kDuration], 32);
    EXPECT_DOUBLE_EQ(gNoteFrequency, 261.63);
    // Effect blocks: a few bytes of each.
    EXPECT_EQ(p.ResonanceParams[ResonanceBytes::kIntensity], 255);
    EXPECT_EQ(p.ResonanceParams[ResonanceBytes::VoiceFlag(1)], 1);
    EXPECT_EQ(p.ResonanceParams[ResonanceBytes::kDepthAbove64], 128);
    EXPECT_EQ(p.SmoothingParams[SmoothingBytes::kMaxFrequency], 170);
    EXPECT_EQ(p.SmoothingParams[SmoothingBytes::kResonance], 64);
    EXPECT_EQ(p.SmoothingParams[SmoothingBytes::VoiceFlag(32)], 1);
    EXPECT_EQ(p.FlangerParams[FlangerBytes::kOriginalDepth], 127);
    EXPECT_EQ(p.FlangerParams[FlangerBytes::UnitDepth(1)], 96);
    EXPECT_EQ(p.FlangerParams[FlangerBytes::Delay2(1)], 45);
    EXPECT_EQ(p.FlangerParams[FlangerBytes::Rate(1)], 64);
    EXPECT_EQ(p.FlangerParams[FlangerBytes::VoiceFlag(32)], 1);
    EXPECT_EQ(p.BandWidthParams[BandWidthBytes::VoiceFlag(32)], 1);
    // The default curves: two points, the second at time 100.
    for (EnvelopeRef e : {SmoothingEnvelope(gParams), FlangerEnvelope(gParams),
                          BandWidthEnvelope(gParams), ResonanceEnvelope(gParams)}) {
        EXPECT_EQ(e.PointCount(), 2);
        EXPECT_EQ(e.Time(1), 0);
        EXPECT_EQ(e.Time(2), 100);
        EXPECT_EQ(e.Level(2), 0);
    }
}

// DefaultParams is the set a clear gives at program start, when every byte
// is zero, and reads or writes no global on the way.
TEST(DefaultParams, IsTheClearedStartSetAndTouchesNoGlobal) {
    // A clear leaves bytes without a default alone, so they must be zero beforehand for the memcmp
    // with DefaultParams to hold.
    std::memset(&gParams, 0, sizeof gParams);
    gSettings = Settings{};
    ClearAllParams();
    const InstrumentParams cleared = gParams;

    // If DefaultParams worked through the globals, this junk would be disturbed and one of the
    // comparisons below would notice.
    std::memset(&gParams, 0x5A, sizeof gParams);
    gSettings.ConstDuration = 1;
    gSettings.Maximize = 1;
    gSettings.SampleRate = 1234;
    gVoiceCountChoice = 2;
    gGridRows = 8;
    gNoteFrequency = 1.5;
    const InstrumentParams junk = gParams;

    const InstrumentParams d = DefaultParams();
    EXPECT_EQ(std::memcmp(&d, &cleared, sizeof d), 0);
    EXPECT_EQ(std::memcmp(&gParams, &junk, sizeof junk), 0);
    EXPECT_EQ(gSettings.ConstDuration, 1);
    EXPECT_EQ(gSettings.Maximize, 1);
    EXPECT_EQ(gSettings.SampleRate, 1234);
    EXPECT_EQ(gVoiceCountChoice, 2);
    EXPECT_EQ(gGridRows, 8);
    EXPECT_EQ(gNoteFrequency, 1.5);
}

// A clear writes the default of every field that has one and leaves the
// other bytes (signature, reserved block, unused curve points, the transform
// curves' loop points) as they were.
TEST(ClearAllParams, KeepsTheBytesWithoutADefault) {
    constexpr std::uint8_t kJunk = 0xA5;
    std::memset(&gParams, kJunk, sizeof gParams);
    ClearAllParams();
    const InstrumentParams d = DefaultParams();
    const auto* got = reinterpret_cast<const std::uint8_t*>(&gParams);
    const auto* want = reinterpret_cast<const std::uint8_t*>(&d);
    for (std::size_t i = 0; i < sizeof gParams; ++i) {
        // Either value passes here, so this loop only catches a byte written with something other
        // than its default; the checks after it settle which bytes must have stayed junk.
        ASSERT_TRUE(got[i] == want[i] || got[i] == kJunk) << "byte " << i;
    }
    for (std::uint8_t b : gParams.Signature) EXPECT_EQ(b, kJunk);
    for (std::uint8_t b : gParams.Reserved) EXPECT_EQ(b, kJunk);
    for (const CurveRecord& c : gParams.Transforms) EXPECT_EQ(c.bytes[CurveBytes::kLoopPoint], kJunk);
    EXPECT_EQ(gParams.ResonanceParams[ResonanceBytes::Level(3)], kJunk);  // point 3 of the resonance curve
    // The per-voice blocks have a default in every byte.
    EXPECT_EQ(std::memcmp(gParams.Harmonics, d.Harmonics, sizeof d.Harmonics), 0);
    EXPECT_EQ(std::memcmp(gParams.VoiceFilter, d.VoiceFilter, sizeof d.VoiceFilter), 0);
}

TEST(ResetVoice, RestoresTheVoiceAndKeepsItsEffectFlags) {
    ClearAllParams();
    const int v = 5;
    gParams.Harmonics[v - 1][3] = 9;
    gParams.VoiceVolume[v - 1] = -3;
    // The defaults test finds such flags at 1 after a clear, so a 0 that survives shows that the
    // reset left it alone.
    gParams.SmoothingParams[SmoothingBytes::VoiceFlag(v)] = 0;
    gParams.BandWidthParams[BandWidthBytes::VoiceFlag(v)] = 0;
    gParams.FlangerParams[FlangerBytes::VoiceFlag(v)] = 0;
    gParams.ResonanceParams[ResonanceBytes::VoiceFlag(v)] = 0;
    gParams.Transforms[v - 1].bytes[CurveBytes::kLoopPoint] = 1;  // transform loop point survives a reset
    ResetVoice(gParams, v);
    EXPECT_EQ(gParams.Harmonics[v - 1][3], 0);
    EXPECT_EQ(gParams.VoiceVolume[v - 1], 127);
    // The resonance flag is the exception: a reset writes it back to 1 while the other three keep
    // their 0.
    EXPECT_EQ(gParams.ResonanceParams[ResonanceBytes::VoiceFlag(v)], 1);
    EXPECT_EQ(gParams.SmoothingParams[SmoothingBytes::VoiceFlag(v)], 0);
    EXPECT_EQ(gParams.BandWidthParams[BandWidthBytes::VoiceFlag(v)], 0);
    EXPECT_EQ(gParams.FlangerParams[FlangerBytes::VoiceFlag(v)], 0);
    EXPECT_EQ(gParams.Transforms[v - 1].bytes[CurveBytes::kLoopPoint], 1);

    EnvelopeRef filter = FilterEnvelope(gParams, v);
    EXPECT_EQ(filter.PointCount(), 2);
    EXPECT_EQ(filter.LoopPoint(), 0);
    EXPECT_EQ(filter.Level(1), 0);
    EXPECT_EQ(filter.Level(2), 255);
    EXPECT_EQ(filter.Time(1), 0);
    EXPECT_EQ(filter.Time(2), 255);
    // Point 32 lies beyond the point count of 2, yet its time is 255 as well.
    EXPECT_EQ(filter.Time(32), 255);
    EnvelopeRef transform = TransformEnvelope(gParams, v);
    EXPECT_EQ(transform.Time(1), 0);
    EXPECT_EQ(transform.Time(2), 32);
    EXPECT_EQ(transform.Level(2), 255);
}

TEST(EnvelopeRef, NeverIndexesOutsideItsBlock) {
    ClearAllParams();
    EnvelopeRef e = BandWidthEnvelope(gParams);
    // 255 is more than the block holds; Points() caps the stored count at the capacity so that a
    // loop over the curve stays inside.
    e.SetPointCount(255);
    EXPECT_EQ(e.Points(), e.Capacity());
    // Three header bytes come first and each point takes three, so the last point ends 3 *
    // Capacity + 3 bytes into the block.
    EXPECT_LE(3 * e.Capacity() + 3, static_cast<int>(sizeof gParams.BandWidthParams));
    EXPECT_EQ(e.Level(e.Capacity() + 1), 0);
    const auto before = gParams;
    // Writes outside points 1 to Capacity are dropped. The memcmp covers the whole set, so a stray
    // write into a neighbouring block would show too.
    e.SetLevel(e.Capacity() + 1, 7);
    e.SetTime(0, 7);
    EXPECT_EQ(std::memcmp(&before, &gParams, sizeof gParams), 0);
    // The resonance curve has no loop, so its loop point reads as 0 instead of borrowing some
    // other byte.
    EXPECT_FALSE(ResonanceEnvelope(gParams).HasLoop());
    EXPECT_EQ(ResonanceEnvelope(gParams).LoopPoint(), 0);
}

TEST(NoteToFrequency, GivesHundredthsOfAHertz) {
    struct Case { int note; double hz; };
    // Twelve notes make an octave around note 48 at 440 Hz, and the result is rounded to two
    // decimals: note 39 gives 440 * 2^(-9/12) = 261.6256, hence 261.63.
    const Case cases[] = {{39, 261.63}, {48, 440.0}, {0, 27.5}, {60, 880.0}, {51, 523.25}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NoteToFrequency(c.note), c.hz) << c.note;
    }
    // Notes past the meaningful range continue the octaves instead of failing.
    EXPECT_DOUBLE_EQ(NoteToFrequency(48 + 12 * 10), 440.0 * 1024);
    EXPECT_GT(NoteToFrequency(255), 0.0);
}

TEST(NoteText, SpellsFlatsAndSharps) {
    // The octave digit changes at C, so note 38 is B-3 and 39 is C-4. The flag matters only for
    // names with an accidental; natural notes get a dash to fill three characters.
    EXPECT_EQ(NoteText(42, false), "D#4");
    EXPECT_EQ(NoteText(42, true), "Eb4");
    EXPECT_EQ(NoteText(51, false), "C-5");
    EXPECT_EQ(NoteText(51, true), "C-5");
    EXPECT_EQ(NoteText(39, true), "C-4");
    EXPECT_EQ(NoteText(0, true), "A-0");
    EXPECT_EQ(NoteText(38, true), "B-3");
}

TEST(SetVoiceGrid, CountIsColumnsTimesRows) {
    SetVoiceGrid(true);
    // Four columns in both cases: 4 * 8 = 32 and 4 * 4 = 16.
    EXPECT_EQ(gParams.VoiceCount, 32);
    EXPECT_EQ(gGridRows, 8);
    SetVoiceGrid(false);
    EXPECT_EQ(gParams.VoiceCount, 16);
    EXPECT_EQ(gGridRows, 4);
}

}  // namespace
