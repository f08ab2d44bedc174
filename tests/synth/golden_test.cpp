// Golden renders: a table of configurations whose file bytes are compared with
// stored checksums, so that no change to the engine alters the sound
// unnoticed. The renders themselves are kept beside them (golden/NAME.wav),
// so a sound that differs is shown sample by sample: the first differing
// sample and the largest difference, with the new render saved as a WAV in
// the test output directory. Set KAVRILON_UPDATE_GOLDEN=1 to rewrite the
// stored checksums and renders on purpose after a change that is meant to
// alter the sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "kernel_widths.h"
#include "support/stored_checksums.h"
#include "params/param_layout.h"
#include "synth_test_support.h"

namespace {

// Each case edits a default instrument, renders it to WAV bytes and hashes the whole file. A
// normal run looks the hash up in the checksum table and, on a mismatch, saves the new render and
// describes how it departs from the stored one. An update run compares nothing and rewrites the
// table and the renders instead. There is one table for all kernel widths, so the test also holds
// every width it runs to the same bytes.
const std::string kGoldenFile = std::string(KAVRILON_SOURCE_DIR) + "/tests/synth/golden_checksums.txt";
const std::string kGoldenRenders = std::string(KAVRILON_SOURCE_DIR) + "/tests/synth/golden/";
// Offset of the first sample in a WAV with a plain 44-byte header; the header counts in the
// checksum but not in the sample comparison.
constexpr std::size_t kWavHeader = 44;

// Binary mode keeps newline bytes untranslated, and the temporary stream closes at the end of the
// statement, so the file can be read back on return.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Where a render departs from the stored one, in words.
std::string SampleDifference(const std::vector<std::int16_t>& stored, const std::vector<std::int16_t>& now) {
    // Length of the common start. If one render is a prefix of the other, this ends at the shorter
    // length.
    std::size_t first = 0;
    while (first < stored.size() && first < now.size() && stored[first] == now[first]) ++first;
    std::ostringstream text;
    // Checksums cover the header too, so they can differ while the samples agree.
    if (first == stored.size() && first == now.size()) return "the samples are the same, the header differs";
    // Both bounds must hold before indexing: 2000 stored samples against 2100 that begin alike
    // leave first at 2000, past the end of stored.
    if (first < stored.size() && first < now.size()) {
        text << "first differing sample " << first << " (stored " << stored[first] << ", now " << now[first] << ")";
    } else {
        text << "the samples agree up to " << first;
    }
    int largest = 0;
    std::size_t at = first;
    for (std::size_t i = first; i < stored.size() && i < now.size(); ++i) {
        // The operands are promoted to int, so even 32767 - (-32768) = 65535 does not overflow.
        const int d = std::abs(stored[i] - now[i]);
        // Strictly greater, so the earliest of several equal peaks is reported.
        if (d > largest) {
            largest = d;
            at = i;
        }
    }
    text << ", largest difference " << largest << " at sample " << at;
    if (stored.size() != now.size()) text << ", " << now.size() << " samples instead of " << stored.size();
    return text.str();
}

// The failure message of a render that sounds different; saves the render.
std::string Different(const char* name, const std::string& sum, const std::string& stored, const Rendered& r) {
    // The width goes into the file name as well, so renders of one case by different widths do not
    // overwrite each other.
    const std::string width(KernelWidthName(ActiveKernels().width));
    const std::filesystem::path out = KAVRILON_TEST_OUTPUT_DIR;
    std::error_code ec;
    // The error_code overload does not throw, so a directory that can't be made still leaves a
    // failure message.
    std::filesystem::create_directories(out, ec);
    const std::string saved = (out / ("golden-" + std::string(name) + "-" + width + ".wav")).string();
    WriteFile(saved, r.bytes);
    std::ostringstream text;
    text << name << " sounds different with the " << width << " kernels (checksum " << sum << " instead of "
         << stored << "): ";
    const std::vector<std::uint8_t> before = ReadBytes(kGoldenRenders + name + ".wav");
    // The stored render is used only if it hashes to the stored checksum; a WAV out of step with
    // the table would give a misleading sample difference.
    if (before.empty() || HexChecksum(Fnv1a(before.data(), before.size())) != stored) {
        text << "no stored render of it to compare with";
    } else {
        text << SampleDifference(ToSamples(before, kWavHeader), r.samples);
    }
    text << "; the new render: " << saved;
    return text.str();
}

// The name is both the key in the checksum table and the base name of the stored WAV, so it must
// be unique.
struct GoldenCase {
    const char* name;
    int rateIndex;
    bool quality;
    std::function<void(InstrumentParams&)> edit;
};

// Fills the first voices with falling harmonics and gives each its own detune, shape and phase.
// With 24 harmonics the levels run from 255 down to 255 - 244 = 11, and eight voices take shapes 0
// to 7 and detunes -6000 to 4500. Changing it alters every case built on it.
void Voices(InstrumentParams& p, int count, int harmonics) {
    for (int v = 0; v < count; ++v) {
        for (int k = 0; k < harmonics; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(255 - (k * 255) / harmonics);
        p.VoiceDetune[v] = static_cast<std::int16_t>(v * 1500 - 6000);
        p.VoiceShape[v] = static_cast<std::uint8_t>(v % 8);
        p.Phases[v][1] = static_cast<std::int8_t>(v * 9);
    }
}

void FrequencyModulated(InstrumentParams& p) {
    p.TransformType[0] = 1;
    p.TransformScale[0] = 120;
    p.ModHarmonics[0][2] = 90;
    p.ModShape[0] = 4;
}

void Crossfaded(InstrumentParams& p) {
    Voices(p, 2, 8);
    p.TransformType[1] = 2;
    p.ModHarmonics[1][4] = 200;
}

const GoldenCase kCases[] = {
    {"cleared", 5, false, [](InstrumentParams&) {}},
    {"table_voices", 5, false, [](InstrumentParams& p) { Voices(p, 8, 24); }},
    {"frequency_modulation", 5, false, FrequencyModulated},
    {"crossfade", 4, false, Crossfaded},
    {"filtered", 5, false,
     [](InstrumentParams& p) {
         Voices(p, 3, 40);
         p.VoiceFilter[0][FilterBytes::kShape] = 2;
         p.VoiceFilter[1][FilterBytes::kShape] = 6;
         p.VoiceFilter[2][FilterBytes::kShape] = 7;
     }},
    {"smoothing_maximize", 5, false,
     [](InstrumentParams& p) {
         Voices(p, 4, 16);
         p.SmoothingParams[SmoothingBytes::kOn] = 1;
         p.SmoothingParams[SmoothingBytes::kKind] = 0;
         p.SmoothingParams[SmoothingBytes::Level(2)] = 200;
     }},
    // Sounds shorter than a post-processing pass, which are written whole.
    {"frequency_modulation_short", 5, false,
     [](InstrumentParams& p) {
         FrequencyModulated(p);
         p.SoundLength = 600;
     }},
    {"crossfade_short_quality", 3, true,
     [](InstrumentParams& p) {
         Crossfaded(p);
         p.SoundLength = 500;
     }},
    {"low_pass", 6, false,
     [](InstrumentParams& p) {
         Voices(p, 4, 16);
         // Unlike smoothing_maximize, this leaves kKind at its default, so the case depends on
         // what DefaultParams sets.
         p.SmoothingParams[SmoothingBytes::kOn] = 1;
         p.SmoothingParams[SmoothingBytes::Level(2)] = 180;
         p.SmoothingParams[SmoothingBytes::VoiceFlag(2)] = 0;
     }},
    {"chorus_high_quality", 10, true,
     [](InstrumentParams& p) {
         Voices(p, 3, 12);
         p.FlangerParams[FlangerBytes::kOn] = 1;
         p.FlangerParams[FlangerBytes::kKind] = 1;
         p.FlangerParams[FlangerBytes::UnitDepth(2)] = 60;
         p.FlangerParams[FlangerBytes::Delay1(2)] = 255;
         p.FlangerParams[FlangerBytes::kFeedback] = 40;
         p.FlangerParams[FlangerBytes::kSineWave] = 0;
     }},
    {"envelope_delay", 3, false,
     [](InstrumentParams& p) {
         // The byte holds a signed gain: -90 is stored as 166.
         p.FlangerParams[FlangerBytes::kEnvelopeDepth] = static_cast<std::uint8_t>(-90);
         p.FlangerParams[FlangerBytes::Level(2)] = 255;
     }},
    {"double_attack", 5, false,
     [](InstrumentParams& p) {
         Voices(p, 2, 6);
         p.VoiceAttackDepth[0] = 40000;
         p.VoiceAttack[0] = 30000;
         p.VoiceAttackDepth[1] = 1000;
     }},
    {"modulations", 5, false,
     [](InstrumentParams& p) {
         // Spreads the modulations over three voices and adds the global ones, so one checksum
         // covers them together.
         Voices(p, 3, 10);
         p.VoiceTremolo[0][TremoloBytes::kDepth] = 200;
         p.VoiceDecay[1] = 9000;
         p.VoiceAttack[2] = 20000;
         p.VoiceVibrato[0][VibratoBytes::kDepth] = 150;
         p.VoiceGlissando[1][GlissandoBytes::kAmount] = static_cast<std::uint8_t>(-60);
         p.GlobalGlissando[GlissandoBytes::kAmount] = 50;
         p.GlobalVibrato[VibratoBytes::kDepth] = 100;
         p.GlobalVibrato[VibratoBytes::kDelay] = 20;
         p.GlobalDecay = 12000;
         p.GlobalAttack = 9000;
         p.GlobalAttackDepth = 40000;
         p.GlobalTremolo[TremoloBytes::kDepth] = 70;
     }},
    {"timed_tremolo", 1, false,
     [](InstrumentParams& p) {
         p.GlobalTremolo[TremoloBytes::kDepth] = 200;
         p.GlobalTremolo[TremoloBytes::kDuration] = 150;
     }},
    {"band_width_linear", 5, false,
     [](InstrumentParams& p) {
         Voices(p, 4, 8);
         p.FreqScaleMode = 0;
         p.BandWidthParams[BandWidthBytes::kOn] = 1;
         p.BandWidthParams[BandWidthBytes::Level(2)] = 255;
     }},
    {"relative_to", 8, false,
     [](InstrumentParams& p) {
         p.Note = 60;
         p.RelativeTo[RelativeToBytes::kOn] = 1;
         p.GlobalDecay = 20000;
     }},
    {"resonance", 9, true,
     [](InstrumentParams& p) {
         Voices(p, 2, 64);
         p.ResonanceParams[ResonanceBytes::kOn] = 1;
         p.ResonanceParams[ResonanceBytes::Level(2)] = 255;
         p.ResonanceParams[ResonanceBytes::HarmonicDepth(7)] = 200;
     }},
};

class Golden : public KernelWidthTest {};

TEST_P(Golden, RendersMatchTheStoredChecksums) {
    const bool update = UpdatingStoredChecksums();
    const std::map<std::string, std::string> golden = ReadChecksums(kGoldenFile);
    // Collected here and written only after the loop, so a failed render, which ends the test at
    // once, leaves the old table in place.
    std::ostringstream fresh;
    for (const GoldenCase& c : kCases) {
        InstrumentParams p = DefaultParams();
        SetShort(p, 2000);
        // Runs after the defaults and SetShort, so a case's own SoundLength has the last word.
        c.edit(p);
        const Rendered r = Render(p, SettingsFor(p, c.rateIndex, c.quality, true));
        ASSERT_FALSE(r.result.error) << c.name;
        const std::string sum = HexChecksum(Fnv1a(r.bytes.data(), r.bytes.size()));
        fresh << c.name << ' ' << sum << '\n';
        if (update) {
            std::filesystem::create_directories(kGoldenRenders);
            WriteFile(kGoldenRenders + c.name + ".wav", r.bytes);
        } else {
            const auto it = golden.find(c.name);
            // Stops before the end iterator is dereferenced; a newly added case fails here until
            // an update run stores its checksum.
            ASSERT_NE(it, golden.end()) << c.name << " has no stored checksum";
            // Not fatal, so one run reports every case that differs. Different writes a file,
            // hence the call only on a mismatch.
            if (sum != it->second) ADD_FAILURE() << Different(c.name, sum, it->second, r);
        }
    }
    // Replaces the whole table, dropping entries of removed cases. Each width's run rewrites it,
    // so the last one stays, and a normal run afterwards shows whether the widths agree.
    if (update) std::ofstream(kGoldenFile) << fresh.str();
}

INSTANTIATE_FOR_KERNEL_WIDTHS(Golden);

}  // namespace
