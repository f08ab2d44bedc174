/*
 * Reads and writes the instrument parameter set as one raw block of bytes, so the memory layout of
 * InstrumentParams is the file format. LoadParams and SaveParams work on gParams through
 * ReadParamImage and WriteParamImage, and both images pass through Tidy. gSavedParams is the copy
 * taken by RememberParamsAsSaved, which ParamsChangedSinceSaved compares with gParams. A failed
 * load or save leaves both sets alone.
 */
#include "params/param_file.h"

#include <cstring>
#include <vector>

#include "params/note.h"
#include "params/param_layout.h"
#include "platform/files.h"

const char kParamSignature[] = "KVX.00 by Dormo T. Vesh - Lo Bresk";

namespace {

constexpr std::size_t kSignatureLength = sizeof kParamSignature - 1;  // 34
static_assert(kSignatureLength == 34);

// The text at offset 0 (its length byte and that many characters) must equal
// the signature exactly.
bool SignatureMatches(const std::vector<std::uint8_t>& data) {
    // The size test comes first and asks for at least 35 bytes, so neither data[0] nor memcmp
    // reads past the end.
    return data.size() > kSignatureLength && data[0] == kSignatureLength &&
           std::memcmp(data.data() + 1, kParamSignature, kSignatureLength) == 0;
}

void CopyBytes(void* to, const std::vector<std::uint8_t>& from, std::size_t offset,
               std::size_t size) {
    std::memcpy(to, from.data() + offset, size);
}

// The older 16487-byte layout: identical up to offset 12666, then the shorter
// smoothing block, 180 flanger bytes and the rest shifted by one to four bytes.
InstrumentParams FromOldLayout(const std::vector<std::uint8_t>& d, const InstrumentParams& base) {
    // Starts from base, so bytes the older file has no place for keep the caller's values unless
    // set below or by Tidy.
    InstrumentParams p = base;
    std::memcpy(&p, d.data(), 12667);
    const std::uint8_t* oldSmooth = d.data() + 12667;
    std::uint8_t* s = p.SmoothingParams;
    s[SmoothingBytes::kOn] = oldSmooth[0];
    s[SmoothingBytes::kMaximize] = oldSmooth[1];
    s[SmoothingBytes::kPointCount] = oldSmooth[3];
    s[SmoothingBytes::kLoopPoint] = oldSmooth[4];
    std::memcpy(s + SmoothingBytes::Level(1), oldSmooth + 6, 96);     // older 6..101 -> 7..102
    std::memcpy(s + SmoothingBytes::kVoiceFlags, oldSmooth + 102, kMaxVoices);  // older 102..133 -> 103..134
    // These three are not taken from the older file. Kind 0 selects smoothing; 170 (170 / 256 =
    // 0.66) and 64 (Q = 65 / 25.6 = 2.54) belong to the low-pass filter.
    s[SmoothingBytes::kKind] = 0;
    s[SmoothingBytes::kMaxFrequency] = 170;
    s[SmoothingBytes::kResonance] = 64;
    CopyBytes(p.FlangerParams, d, 12801, 180);
    // The older block ends at byte 179, so bytes 180 and 181 would otherwise keep base's values.
    p.FlangerParams[FlangerBytes::kKind] = 0;
    p.FlangerParams[FlangerBytes::kFeedback] = 0;
    CopyBytes(p.GlobalVibrato, d, 12981, 3);
    p.FreqScaleMode = d[12984];
    p.DecayDependsOnFreq = d[12985];
    CopyBytes(p.TransformType, d, 12986, 32);
    CopyBytes(p.TransformScale, d, 13018, 32);
    CopyBytes(p.Transforms, d, 13050, 3328);
    CopyBytes(p.BandWidthParams, d, 16378, 107);
    CopyBytes(p.RelativeTo, d, 16485, 2);
    return p;
}

// Fields that the in-memory set keeps in a fixed form whatever the file held.
void Tidy(InstrumentParams& p) {
    std::memset(p.Signature, 0, sizeof p.Signature);
    p.Signature[0] = kSignatureLength;
    std::memcpy(p.Signature + 1, kParamSignature, kSignatureLength);
    if (p.InstrumentName[0] > 48) p.InstrumentName[0] = 48;
    std::memset(p.Reserved, 0, sizeof p.Reserved);
}

}  // namespace

bool WriteParamImage(const InstrumentParams& p, const std::string& path) {
    InstrumentParams image = p;
    Tidy(image);
    // Tidy has capped the length at 48, so the size below cannot go negative; a name of 5 clears
    // bytes 6..48.
    const int len = image.InstrumentName[0];
    std::memset(image.InstrumentName + 1 + len, 0, 48 - static_cast<std::size_t>(len));
    return WriteFileAtomically(path, &image, sizeof image);
}

bool ReadParamImage(const std::string& path, InstrumentParams& out) {
    const auto data = ReadFileOfSize(path, {kParamFileSize, kOldParamFileSize});
    if (!data) return false;
    if (!SignatureMatches(*data)) {
        SetFileError("not a parameter file (wrong signature)");
        return false;
    }
    InstrumentParams p;
    if (data->size() == kParamFileSize) {
        std::memcpy(&p, data->data(), kParamFileSize);
    } else {
        p = FromOldLayout(*data, out);
    }
    Tidy(p);
    out = p;
    return true;
}

namespace {
InstrumentParams gSavedParams;
}  // namespace

void RememberParamsAsSaved() { gSavedParams = gParams; }

// Compares raw bytes, so a difference in the unused bytes after the name's end counts too.
bool ParamsChangedSinceSaved() { return std::memcmp(&gSavedParams, &gParams, sizeof gParams) != 0; }

bool SaveParams(const std::string& path) {
    if (!WriteParamImage(gParams, path)) return false;
    RememberParamsAsSaved();
    return true;
}

bool LoadParams(const std::string& path) {
    if (!ReadParamImage(path, gParams)) return false;
    SetVoiceGridFromCount();
    UpdateNoteFrequency();
    // Last, so whatever the two calls above change in gParams counts as loaded, not as an edit.
    RememberParamsAsSaved();
    return true;
}
