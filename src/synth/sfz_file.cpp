/*
 * Turns rendered keys into SFZ text and writes it to disk. SfzText pairs each key with the zone of
 * the same index from KeyZones, and WriteSfzFile builds the whole text in memory before writing.
 * Neither checks the sample names, so a caller has to run SfzSampleNameProblem on them first.
 */
#include "synth/sfz_file.h"

#include "platform/files.h"

namespace {

// The name on one comment line: control characters become blanks.
std::string CommentText(const std::string& name) {
    std::string text = name;
    // A line break left in the name would end the comment, and the rest would be read as SFZ.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    return text;
}

}  // namespace

std::string SfzSampleNameProblem(const std::string& fileName) {
    for (const char c : fileName) {
        if (c == '=' || c == '<' || c == '>') return "holds \"" + std::string(1, c) + "\", which SFZ cannot hold in a name";
        // Without the cast, bytes from 128 up, as in UTF-8 names, would be negative where char is
        // signed and count as control characters.
        if (static_cast<unsigned char>(c) < 32 || c == 127) return "holds a control character, which SFZ cannot hold";
    }
    return "";
}

std::string SfzText(const std::string& instrumentName, const std::vector<RenderedKey>& keys) {
    std::string text = "// " + CommentText(instrumentName) + "\n// Rendered by kavrilon, one region per key.\n\n<group>\n";
    const std::vector<KeyZone> zones = KeyZones(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyZone& z = zones[i];
        // The sample's name goes last: it may hold blanks, which end an
        // opcode's value everywhere else.
        text += "<region> lokey=" + std::to_string(z.lowKey) + " hikey=" + std::to_string(z.highKey) +
                " pitch_keycenter=" + std::to_string(z.rootKey) + " sample=" + NamePart(keys[i].file) + "\n";
    }
    return text;
}

bool WriteSfzFile(const std::string& path, const std::string& instrumentName,
                  const std::vector<RenderedKey>& keys) {
    const std::string text = SfzText(instrumentName, keys);
    return WriteFileAtomically(path, text.data(), text.size());
}
