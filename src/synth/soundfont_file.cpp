#include "synth/soundfont_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "params/note.h"
#include "platform/files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The format's names and texts are ASCII: a control character or a byte
// above 127 becomes '_'.
std::string AsciiText(const std::string& text) {
    std::string ascii = text;
    for (char& c : ascii) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127) c = '_';
    }
    return ascii;
}

constexpr std::size_t kNameLength = 20;  // a name field, with its terminating zero

// A fixed-length ASCII name field, zero-padded, with at least one terminating zero.
void PutName(Bytes& b, const std::string& name, std::size_t length) {
    const std::string ascii = AsciiText(name);
    for (std::size_t i = 0; i < length; ++i) {
        b.push_back(i + 1 < length && i < ascii.size() ? static_cast<std::uint8_t>(ascii[i]) : 0);
    }
}

void PutChunk(Bytes& b, const char* tag, const Bytes& body) {
    PutTag(b, tag);
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) b.push_back(0);
}

// A zero-terminated text of even length, as the INFO texts are stored.
Bytes TextBody(const std::string& text) {
    const std::string ascii = AsciiText(text);
    Bytes b(ascii.begin(), ascii.end());
    b.push_back(0);
    if (b.size() % 2 != 0) b.push_back(0);
    return b;
}

Bytes List(const char* type, const Bytes& chunks) {
    Bytes body;
    PutTag(body, type);
    body.insert(body.end(), chunks.begin(), chunks.end());
    Bytes b;
    PutChunk(b, "LIST", body);
    return b;
}

Bytes InfoList(const std::string& name) {
    Bytes chunks;
    Bytes version;
    Put16(version, 2);
    Put16(version, 1);
    PutChunk(chunks, "ifil", version);
    PutChunk(chunks, "isng", TextBody("EMU8000"));
    PutChunk(chunks, "INAM", TextBody(name));
    PutChunk(chunks, "ISFT", TextBody("kavrilon 2.1"));
    return List("INFO", chunks);
}

enum Generator : std::uint16_t { kInstrument = 41, kKeyRange = 43, kSampleId = 53, kRootKey = 58 };

void PutGenerator(Bytes& b, std::uint16_t op, std::uint16_t amount) {
    Put16(b, op);
    Put16(b, amount);
}

void PutBag(Bytes& b, std::uint32_t gen, std::uint32_t mod) {
    Put16(b, gen);
    Put16(b, mod);
}

// Cents to add on playback so that the note sounds at the frequency the
// program gives it, from the equal-tempered pitch of its MIDI key.
std::int8_t PitchCorrection(int note) {
    const double tempered = 440.0 * std::pow(2.0, (MidiNote(note) - 69) / 12.0);
    return static_cast<std::int8_t>(std::lround(1200.0 * std::log2(NoteToFrequency(note) / tempered)));
}

// The fewest points a sample may have; a shorter one (an empty render) is
// padded with silence.
constexpr std::uint32_t kFewestSamplePoints = 48;

struct SampleSpan {
    std::uint32_t start = 0;
    std::uint32_t count = 0;      // points in the SoundFont, at least kFewestSamplePoints
    std::uint32_t fileCount = 0;  // points read from the sample file
};

void PutSampleHeader(Bytes& b, const std::string& name, const SampleSpan& s, std::uint32_t rate, int note) {
    PutName(b, name, kNameLength);
    const std::uint32_t end = s.start + s.count;
    Put32(b, s.start);
    Put32(b, end);
    // The sounds are not looped; the loop points still lie inside the sample.
    const bool room = s.count >= 48;
    Put32(b, room ? s.start + 8 : s.start);
    Put32(b, room ? end - 8 : end);
    Put32(b, rate);
    b.push_back(static_cast<std::uint8_t>(MidiNote(note)));
    b.push_back(static_cast<std::uint8_t>(PitchCorrection(note)));
    Put16(b, 0);  // no linked sample
    Put16(b, 1);  // mono
}

// The file's name without extension; one too long for the field loses the
// end of its stem, so that the figures at its end (the key number) stay and
// the names of the keys stay apart.
std::string SampleName(const RenderedKey& key) {
    const std::string name = DropExtension(NamePart(key.file));
    constexpr std::size_t kMost = kNameLength - 1;
    if (name.size() <= kMost) return name;
    std::size_t figures = 0;
    while (figures < kMost / 2 && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - figures]))) ++figures;
    return name.substr(0, kMost - figures) + name.substr(name.size() - figures);
}

Bytes PresetDataList(const SoundFontInput& in, const std::vector<SampleSpan>& spans) {
    const auto n = static_cast<std::uint32_t>(in.keys.size());
    const std::vector<KeyZone> zones = KeyZones(in.keys);
    const std::string name = in.name.empty() ? "kavrilon" : in.name;
    Bytes phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
    PutName(phdr, name, kNameLength);
    for (const std::uint32_t v : {0u, 0u, 0u}) Put16(phdr, v);  // preset 0, bank 0, first bag
    for (const std::uint32_t v : {0u, 0u, 0u}) Put32(phdr, v);
    PutName(phdr, "EOP", 20);
    for (const std::uint32_t v : {0u, 0u, 1u}) Put16(phdr, v);
    for (const std::uint32_t v : {0u, 0u, 0u}) Put32(phdr, v);
    PutBag(pbag, 0, 0);
    PutBag(pbag, 1, 0);
    PutGenerator(pgen, kInstrument, 0);
    PutGenerator(pgen, 0, 0);
    PutName(inst, name, kNameLength);
    Put16(inst, 0);
    PutName(inst, "EOI", 20);
    Put16(inst, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const KeyZone& z = zones[i];
        PutBag(ibag, 3 * i, 0);
        PutGenerator(igen, kKeyRange, static_cast<std::uint16_t>(z.lowKey | (z.highKey << 8)));
        PutGenerator(igen, kRootKey, static_cast<std::uint16_t>(z.rootKey));
        PutGenerator(igen, kSampleId, static_cast<std::uint16_t>(i));
        PutSampleHeader(shdr, SampleName(in.keys[i]), spans[i], in.sampleRate, in.keys[i].note);
    }
    PutBag(ibag, 3 * n, 0);
    PutGenerator(igen, 0, 0);
    PutName(shdr, "EOS", 20);
    shdr.resize(shdr.size() + 26, 0);
    Bytes chunks;
    PutChunk(chunks, "phdr", phdr);
    PutChunk(chunks, "pbag", pbag);
    PutChunk(chunks, "pmod", pmod);
    PutChunk(chunks, "pgen", pgen);
    PutChunk(chunks, "inst", inst);
    PutChunk(chunks, "ibag", ibag);
    PutChunk(chunks, "imod", imod);
    PutChunk(chunks, "igen", igen);
    PutChunk(chunks, "shdr", shdr);
    return List("pdta", chunks);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Copies a file's samples after its header into the SoundFont, then the gap.
bool CopySamples(const RenderedKey& key, std::uint32_t headerBytes, const SampleSpan& span, ReplacingFile& out) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(NormalizeSeparators(key.file).c_str(), "rb"));
    if (!f || std::fseek(f.get(), static_cast<long>(headerBytes), SEEK_SET) != 0) return false;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (std::uint64_t left = 2ull * span.fileCount; left > 0;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        if (std::fread(buffer.data(), 1, want, f.get()) != want || !out.Append(buffer.data(), want)) return false;
        left -= want;
    }
    const std::vector<std::uint8_t> gap(2 * (span.count - span.fileCount + kSoundFontSampleGap), 0);
    return out.Append(gap.data(), gap.size());
}

// The sample chunk's points, so that the whole file stays within the 32-bit
// sizes of its chunks.
constexpr std::uint64_t kMostSamplePoints = 0x7FFF0000u;

// Where each sample lies in the sample chunk, in sample points.
std::string SampleSpans(const SoundFontInput& in, std::vector<SampleSpan>& spans) {
    std::uint64_t at = 0;
    for (const RenderedKey& key : in.keys) {
        const auto size = FileSize(NormalizeSeparators(key.file));
        if (!size || *size < in.headerBytes) return "cannot read the sample file \"" + key.file + "\"";
        const std::uint64_t fileCount = (*size - in.headerBytes) / 2;
        const std::uint64_t count = std::max<std::uint64_t>(fileCount, kFewestSamplePoints);
        if (at + count + kSoundFontSampleGap > kMostSamplePoints) return "the samples are too long for a SoundFont";
        spans.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(count),
                         static_cast<std::uint32_t>(fileCount)});
        at += count + kSoundFontSampleGap;
    }
    return "";
}

}  // namespace

std::string WriteSoundFontFile(const std::string& path, const SoundFontInput& in) {
    std::vector<SampleSpan> spans;
    if (std::string error = SampleSpans(in, spans); !error.empty()) return error;
    const Bytes info = InfoList(in.name);
    const Bytes pdta = PresetDataList(in, spans);
    std::uint64_t sampleBytes = 0;
    for (const SampleSpan& s : spans) sampleBytes += 2ull * (s.count + kSoundFontSampleGap);
    // RIFF sfbk, then LIST sdta holding the smpl chunk, streamed from the files.
    Bytes head;
    PutTag(head, "RIFF");
    Put32(head, static_cast<std::uint32_t>(4 + info.size() + 20 + sampleBytes + pdta.size()));
    PutTag(head, "sfbk");
    head.insert(head.end(), info.begin(), info.end());
    PutTag(head, "LIST");
    Put32(head, static_cast<std::uint32_t>(12 + sampleBytes));
    PutTag(head, "sdta");
    PutTag(head, "smpl");
    Put32(head, static_cast<std::uint32_t>(sampleBytes));

    ReplacingFile out;
    const std::string target = NormalizeSeparators(path);
    bool ok = out.Open(target) && out.Append(head.data(), head.size());
    for (std::size_t i = 0; ok && i < in.keys.size(); ++i) ok = CopySamples(in.keys[i], in.headerBytes, spans[i], out);
    ok = ok && out.Append(pdta.data(), pdta.size()) && out.Commit();
    if (ok) return "";
    out.Abandon();
    return "cannot write the SoundFont \"" + path + "\"";
}
