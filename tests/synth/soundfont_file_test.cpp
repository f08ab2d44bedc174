// The SoundFont writer, read back by a small reader, and played by FluidSynth.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "params/instrument_params.h"
#include "params/note.h"
#include "platform/files.h"
#include "support/fundamental.h"
#include "support/scratch_dir.h"
#include "synth/soundfont_file.h"
#include "synth/synth_test_support.h"

namespace {

// Reads four bytes, lowest first: 22 56 00 00 in hex is 22050. The top byte is widened to unsigned
// before the shift, since bit 31 would not fit a signed int. The caller makes sure that four bytes
// are there.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// The chunks inside a RIFF or LIST body, by tag: offset of the body and its size.
std::map<std::string, std::pair<std::size_t, std::uint32_t>> Chunks(const std::vector<std::uint8_t>& b,
                                                                    std::size_t from, std::size_t end) {
    std::map<std::string, std::pair<std::size_t, std::uint32_t>> chunks;
    for (std::size_t at = from; at + 8 <= end;) {
        const std::uint32_t size = U32(b, at + 4);
        std::string tag = Tag(b, at);
        // LIST chunks share one tag, so their type is added to the key to tell them apart. The
        // stored offset still points at that type, which is why callers skip four more bytes
        // before looking inside.
        if (tag == "LIST") tag += ":" + Tag(b, at + 8);
        chunks[tag] = {at + 8, size};
        // Chunks start at even offsets: a body of 5 bytes takes 8 + 5 + 1 = 14 bytes, and the
        // padding byte is not part of the stored size.
        at += 8 + size + (size % 2);
        EXPECT_LE(at, end) << "chunk " << tag << " runs past its parent";
    }
    return chunks;
}

struct Zone {
    int low, high, root, sample;
};
struct SampleHeader {
    std::string name;
    std::uint32_t start, end, rate;
    int pitch;
};

// What a player needs of the file, checked for the format's sizes on the way.
struct SoundFont {
    std::vector<std::int16_t> points;
    std::vector<Zone> zones;
    std::vector<SampleHeader> samples;
    std::string presetName;
    std::string instrumentName;
    std::string infoName;
};

// Walks from the RIFF header down to the zones and sample headers. It returns a value, so it can
// only use EXPECT checks, which record a failure and carry on; ASSERT needs a void function.
SoundFont ReadSoundFont(const std::vector<std::uint8_t>& b) {
    SoundFont sf;
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(Tag(b, 8), "sfbk");
    // The RIFF size does not count the tag and the size field themselves, hence the 8.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    auto top = Chunks(b, 12, b.size());
    EXPECT_EQ(top.size(), 3u);
    const auto [infoAt, infoSize] = top["LIST:INFO"];
    auto info = Chunks(b, infoAt + 4, infoAt + infoSize);
    EXPECT_EQ(info["ifil"].second, 4u);
    EXPECT_EQ(U16(b, info["ifil"].first), 2);
    EXPECT_TRUE(info.count("isng") && info.count("INAM"));
    sf.infoName = reinterpret_cast<const char*>(b.data() + info["INAM"].first);
    const auto [sdtaAt, sdtaSize] = top["LIST:sdta"];
    auto sdta = Chunks(b, sdtaAt + 4, sdtaAt + sdtaSize);
    const auto [smplAt, smplSize] = sdta["smpl"];
    for (std::size_t i = 0; i < smplSize; i += 2) sf.points.push_back(static_cast<std::int16_t>(U16(b, smplAt + i)));
    const auto [pdtaAt, pdtaSize] = top["LIST:pdta"];
    auto pdta = Chunks(b, pdtaAt + 4, pdtaAt + pdtaSize);
    // Bytes per record of the nine tables. A table whose length is not a multiple of its record
    // size would make a player misread the records after the first wrong one.
    const std::map<std::string, std::uint32_t> record = {{"phdr", 38}, {"pbag", 4}, {"pmod", 10},
                                                         {"pgen", 4},  {"inst", 22}, {"ibag", 4},
                                                         {"imod", 10}, {"igen", 4},  {"shdr", 46}};
    EXPECT_EQ(pdta.size(), 9u);
    for (const auto& [tag, size] : record) EXPECT_EQ(pdta[tag].second % size, 0u) << tag;
    sf.presetName = reinterpret_cast<const char*>(b.data() + pdta["phdr"].first);
    EXPECT_EQ(pdta["phdr"].second, 2u * 38);  // one preset and the terminal record
    EXPECT_EQ(pdta["inst"].second, 2u * 22);
    sf.instrumentName = reinterpret_cast<const char*>(b.data() + pdta["inst"].first);
    // The instrument's zones: each bag's generators, key range first.
    const auto [ibagAt, ibagSize] = pdta["ibag"];
    const auto [igenAt, igenSize] = pdta["igen"];
    // The last bag is a terminal record that only marks where the final zone's generators end, so
    // it is not a zone. Two zones make three bags.
    for (std::size_t z = 0; z + 1 < ibagSize / 4; ++z) {
        // -1 marks a value for which no generator was found, so that a missing one cannot pass for
        // key 0 or sample 0.
        Zone zone{-1, -1, -1, -1};
        const std::uint16_t first = U16(b, ibagAt + 4 * z), next = U16(b, ibagAt + 4 * z + 4);
        for (std::uint16_t g = first; g < next; ++g) {
            const std::uint16_t op = U16(b, igenAt + 4u * g), amount = U16(b, igenAt + 4u * g + 2);
            if (op == 43) {
                EXPECT_EQ(g, first) << "the key range comes first";
                // The range packs two keys in one number: 0x3934 is low key 52 and high key 57.
                zone.low = amount & 0xFF;
                zone.high = amount >> 8;
            }
            if (op == 58) zone.root = amount;
            if (op == 53) {
                EXPECT_EQ(g, next - 1) << "the sample comes last";
                zone.sample = amount;
            }
        }
        sf.zones.push_back(zone);
    }
    // The terminal bag points at the terminal generator, which is the last record, so the count is
    // one more than that index.
    EXPECT_EQ(igenSize / 4, U16(b, ibagAt + ibagSize - 4) + 1u);
    const auto [shdrAt, shdrSize] = pdta["shdr"];
    for (std::size_t s = 0; s + 1 < shdrSize / 46; ++s) {
        const std::size_t at = shdrAt + 46 * s;
        // Within a 46-byte record the name takes the first 20 bytes, followed by start and end.
        // The two loop points at 28 and 32 are passed over, then come the rate and the root key.
        sf.samples.push_back({reinterpret_cast<const char*>(b.data() + at), U32(b, at + 20), U32(b, at + 24),
                              U32(b, at + 36), b[at + 40]});
        EXPECT_EQ(U16(b, at + 44), 1) << "mono";
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + shdrAt + shdrSize - 46)), "EOS");
    return sf;
}

// A sine at each of the notes, rendered to WAV files in dir.
std::vector<RenderedKey> RenderKeys(const ScratchDir& dir, const std::vector<int>& notes, int rateIndex,
                                    int soundLength = 4000, const std::string& stem = "sine") {
    std::vector<RenderedKey> keys;
    InstrumentParams p = DefaultParams();
    p.SoundLength = static_cast<std::uint16_t>(soundLength);  // 4000: 1.5 s
    for (const int note : notes) {
        p.Note = static_cast<std::uint8_t>(note);
        // The settings are made anew after the note has changed, since they are derived from the
        // parameters.
        BuildSettings s = SettingsFor(p, rateIndex, false, true);
        const std::string path = dir.Path(stem + std::to_string(note - 3) + ".wav");
        BuildProgress quiet;
        EXPECT_FALSE(BuildInstrument(p, s, path, 1, quiet).error);
        keys.push_back({note, path});
    }
    return keys;
}

TEST(WriteSoundFontFile, HoldsEverySampleWithItsGapKeyRangeAndRootKey) {
    ScratchDir dir;
    const std::vector<RenderedKey> keys = RenderKeys(dir, {27, 33, 39}, 3);
    ASSERT_EQ(WriteSoundFontFile(dir.Path("sine.sf2"), {"Sine", keys, 44, 22050}), "");
    const SoundFont sf = ReadSoundFont(ReadBytes(dir.Path("sine.sf2")));
    EXPECT_EQ(sf.presetName, "Sine");
    ASSERT_EQ(sf.samples.size(), 3u);
    ASSERT_EQ(sf.zones.size(), 3u);
    const int lows[] = {0, 52, 58}, highs[] = {51, 57, 127};
    // Where the next sample has to start, counted in points: after the previous sample and its
    // gap.
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // The points are compared with the WAV file's own, read from behind its 44-byte header.
        const std::vector<std::int16_t> wav = ToSamples(ReadBytes(keys[i].file), 44);
        const SampleHeader& h = sf.samples[i];
        EXPECT_EQ(h.name, "sine" + std::to_string(keys[i].note - 3));
        EXPECT_EQ(h.start, at);
        EXPECT_EQ(h.end - h.start, wav.size());
        EXPECT_EQ(h.rate, 22050u);
        EXPECT_EQ(h.pitch, keys[i].note + 21);
        EXPECT_TRUE(std::equal(wav.begin(), wav.end(), sf.points.begin() + h.start));
        for (std::uint32_t g = 0; g < kSoundFontSampleGap; ++g) EXPECT_EQ(sf.points[h.end + g], 0);
        at = h.end + kSoundFontSampleGap;
        EXPECT_EQ(sf.zones[i].low, lows[i]);
        EXPECT_EQ(sf.zones[i].high, highs[i]);
        EXPECT_EQ(sf.zones[i].root, keys[i].note + 21);
        EXPECT_EQ(sf.zones[i].sample, static_cast<int>(i));
    }
    // Nothing may follow the last sample's gap.
    EXPECT_EQ(sf.points.size(), at);
}

TEST(WriteSoundFontFile, AMissingSampleFileOrDirectoryWritesNothing) {
    ScratchDir dir;
    std::vector<RenderedKey> keys = RenderKeys(dir, {27, 39}, 3);
    const std::string previous = "previous";
    ASSERT_TRUE(WriteFileAtomically(dir.Path("s.sf2"), previous.data(), previous.size()));
    // The missing directory is tried while both sample files still exist, so it is the only
    // possible reason for the failure.
    EXPECT_NE(WriteSoundFontFile(dir.Path("none/s.sf2"), {"S", keys, 44, 22050}), "");
    keys[1].file = dir.Path("gone.wav");
    EXPECT_NE(WriteSoundFontFile(dir.Path("s.sf2"), {"S", keys, 44, 22050}).find("gone.wav"), std::string::npos);
    // The failed export must leave the earlier file as it was, byte for byte.
    const std::vector<std::uint8_t> kept = ReadBytes(dir.Path("s.sf2"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), previous);
}

TEST(WriteSoundFontFile, LongNamesKeepTheirKeyNumberAndNamesAreAscii) {
    ScratchDir dir;
    const std::vector<RenderedKey> keys = RenderKeys(dir, {27, 39}, 3, 200, "an-output-name-longer-than-the-field");
    const std::string name = "Gl\xC3\xA4sser\tund\x7F Glocken";  // UTF-8, a tab and DEL
    ASSERT_EQ(WriteSoundFontFile(dir.Path("long.sf2"), {name, keys, 44, 22050}), "");
    const SoundFont sf = ReadSoundFont(ReadBytes(dir.Path("long.sf2")));
    ASSERT_EQ(sf.samples.size(), 2u);
    // The field has 20 bytes, one of them for the closing zero. The stem is cut to 17 characters
    // so that the key number still fits; cutting the whole name at 19 would give both samples the
    // same name.
    EXPECT_EQ(sf.samples[0].name, "an-output-name-lo24");
    EXPECT_EQ(sf.samples[1].name, "an-output-name-lo36");
    // The two UTF-8 bytes of the umlaut become two underscores, and the tab and DEL one each. The
    // INFO name has no 20-byte limit and keeps its full 21 characters.
    EXPECT_EQ(sf.infoName, "Gl__sser_und_ Glocken");
    EXPECT_EQ(sf.presetName, "Gl__sser_und_ Glock");  // cut to the field
    EXPECT_EQ(sf.instrumentName, sf.presetName);
}

// Runs FluidSynth on a SoundFont and a MIDI file into out.wav; its messages.
std::string RunFluidSynth(const ScratchDir& dir, const std::string& sf2, const std::string& midi, int& status) {
    // Reverb and chorus are switched off so that the output holds little besides the note itself.
    // Both output streams go to the log, because the tests search it for complaints.
    const std::string command = "fluidsynth -ni -R 0 -C 0 -g 1 -O s16 -F '" + dir.Path("out.wav") +
                                "' -r 44100 '" + sf2 + "' '" + midi + "' > '" + dir.Path("log.txt") + "' 2>&1";
    status = std::system(command.c_str());
    const std::vector<std::uint8_t> log = ReadBytes(dir.Path("log.txt"));
    return std::string(log.begin(), log.end());
}

// A type-0 MIDI file: one note held for a second.
void WriteMidiNote(const std::string& path, int key) {
    // The note-off waits 0x87 0x40, which is 7 * 128 + 64 = 960 ticks. The header sets 480 ticks
    // per quarter note, so that is two quarters, one second at MIDI's default tempo.
    const std::vector<std::uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, static_cast<std::uint8_t>(key), 100,
                                             0x87, 0x40, 0x80, static_cast<std::uint8_t>(key), 0,
                                             0x00, 0xFF, 0x2F, 0x00};
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                      'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    ASSERT_TRUE(WriteFileAtomically(path, file.data(), file.size()));
}

// The left channel of a 16-bit WAV file of any header layout.
std::vector<std::int16_t> WavLeftChannel(const std::vector<std::uint8_t>& b, std::uint32_t& rate) {
    std::vector<std::int16_t> left;
    int channels = 1;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = U32(b, at + 4);
        if (Tag(b, at) == "fmt ") {
            channels = U16(b, at + 10);
            rate = U32(b, at + 12);
            EXPECT_EQ(U16(b, at + 22), 16);
        }
        if (Tag(b, at) == "data") {
            // The second condition stops at the end of the file even if the data chunk claims to
            // be longer.
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < b.size(); i += 2u * channels) {
                left.push_back(static_cast<std::int16_t>(U16(b, i)));
            }
        }
        at += 8 + size + (size % 2);
    }
    return left;
}

TEST(WriteSoundFontFile, FluidSynthPlaysANoteBetweenTheRenderedKeysAtItsFrequency) {
    ASSERT_EQ(std::system("command -v fluidsynth > /dev/null"), 0)
        << "fluidsynth is missing: tools/install-deps.sh installs it";
    ScratchDir dir;
    ASSERT_EQ(WriteSoundFontFile(dir.Path("sine.sf2"), {"Sine", RenderKeys(dir, {27, 39}, 5), 44, 44100}), "");
    // MIDI 55 (G-3) lies in the upper key's range (52 to 127): C-4's sample
    // played five semitones down.
    WriteMidiNote(dir.Path("note.mid"), 55);
    int status = -1;
    const std::string log = RunFluidSynth(dir, dir.Path("sine.sf2"), dir.Path("note.mid"), status);
    ASSERT_EQ(status, 0) << log;
    std::uint32_t rate = 0;
    const std::vector<std::int16_t> left = WavLeftChannel(ReadBytes(dir.Path("out.wav")), rate);
    ASSERT_EQ(rate, 44100u);
    ASSERT_GT(left.size(), 22050u + 16384u) << log;
    const double expected = 440.0 * std::pow(2.0, (55 - 69) / 12.0);  // 196.00 Hz
    // The tolerance is about 0.6 Hz, while a neighbouring semitone is more than 11 Hz away, so a
    // root key off by one would fail. Measuring starts 0.1 s in, after the note's beginning.
    EXPECT_NEAR(StrongestFrequency(left, 4410, 44100.0), expected, expected * 0.003);
}

// A sound length of 0 renders no block: the WAV files hold a header only, and
// each sample is given the format's 48 points of silence, so that a player
// loads the file.
TEST(WriteSoundFontFile, EmptySamplesArePaddedToTheFewestPointsAPlayerLoads) {
    ASSERT_EQ(std::system("command -v fluidsynth > /dev/null"), 0)
        << "fluidsynth is missing: tools/install-deps.sh installs it";
    ScratchDir dir;
    const std::vector<RenderedKey> keys = RenderKeys(dir, {27, 39}, 5, 0, "empty");
    ASSERT_EQ(ReadBytes(keys[0].file).size(), 44u);
    ASSERT_EQ(WriteSoundFontFile(dir.Path("empty.sf2"), {"Empty", keys, 44, 44100}), "");
    const SoundFont sf = ReadSoundFont(ReadBytes(dir.Path("empty.sf2")));
    ASSERT_EQ(sf.samples.size(), 2u);
    for (const SampleHeader& h : sf.samples) EXPECT_EQ(h.end - h.start, 48u) << h.name;
    // The padding counts as part of the sample, so the second one starts after 48 points and the
    // gap.
    EXPECT_EQ(sf.samples[1].start, 48u + kSoundFontSampleGap);
    EXPECT_EQ(sf.points, std::vector<std::int16_t>(2 * (48 + kSoundFontSampleGap), 0));
    WriteMidiNote(dir.Path("note.mid"), 55);
    int status = -1;
    const std::string log = RunFluidSynth(dir, dir.Path("empty.sf2"), dir.Path("note.mid"), status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("invalid"), std::string::npos) << log;
    // Leaving out the first letter finds both "Error" and "error".
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

}  // namespace
