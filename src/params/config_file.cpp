/*
 * Copies a fixed set of one-byte values between a small signed file and the globals gSettings and
 * gParams. Loading and saving walk the same pointer list from Fields(), so they share one layout.
 * A load then recomputes the state that depends on those bytes.
 */
#include "params/config_file.h"

#include <array>
#include <cstring>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/settings.h"
#include "platform/files.h"

namespace {

constexpr char kConfigSignature[] = "KVXCFGVesh";
constexpr std::size_t kConfigSize = 29;
constexpr std::size_t kSignatureLength = sizeof kConfigSignature - 1;  // 10

// The one-byte fields from offset 12 on, in file order.
std::array<std::uint8_t*, 17> Fields() {
    Settings& s = gSettings;
    InstrumentParams& p = gParams;
    // The order is the file format: entry k is byte 12 + k, and the 17 entries end at byte 28, the
    // last of the 29.
    return {&p.HarmonicCount,   &p.VoiceCount,       &p.SpareByte,       &s.SampleRateIndex,
            &s.WavOutput,       &s.RealTimeOff,      &s.RealDraw,        &s.Maximize,
            &p.FreqScaleMode,   &s.UseFlats,         &p.DecayDependsOnFreq,
            &s.ConstDuration,   &s.HighQuality,      &s.SbPortChoice,    &s.SbIrqChoice,
            &s.TestChorus,      &s.MouseSensitivity};
}

}  // namespace

bool LoadConfig(const std::string& path) {
    const auto data = ReadFileOfSize(path, {kConfigSize});
    if (!data) return false;
    const std::uint8_t* d = data->data();
    // Checked before the first field is written, so a refused file leaves the globals unchanged.
    if (d[0] != kSignatureLength || std::memcmp(d + 1, kConfigSignature, kSignatureLength) != 0) {
        SetFileError("not a configuration file (wrong signature)");
        return false;
    }
    auto fields = Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = d[12 + i];
    gSettings.SampleRate = SampleRateForIndex(gSettings.SampleRateIndex);
    // Must follow the copy: it reads the loaded VoiceCount and turns everything but 32 into 16.
    SetVoiceGridFromCount();
    UpdateNoteFrequency();
    return true;
}

bool SaveConfig(const std::string& path) {
    // Zero filling gives byte 11, which no field uses, a fixed value.
    std::array<std::uint8_t, kConfigSize> d{};
    d[0] = kSignatureLength;
    std::memcpy(d.data() + 1, kConfigSignature, kSignatureLength);
    auto fields = Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) d[12 + i] = *fields[i];
    return WriteFileAtomically(path, d.data(), d.size());
}
