// The SoundFont 2 file of a multisample: one preset playing one instrument
// whose zones give each rendered key's sample its key range and root key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth/key_zones.h"

// Points of silence the format asks for after every sample.
inline constexpr std::uint32_t kSoundFontSampleGap = 46;

struct SoundFontInput {
    std::string name;               // instrument and preset name
    std::vector<RenderedKey> keys;  // ascending; each file holds 16-bit mono samples
    std::uint32_t headerBytes = 0;  // bytes before the samples in each file (44 for .wav)
    std::uint32_t sampleRate = 44100;
};

// Writes the SoundFont through a temporary file renamed over path, reading
// the samples from the keys' files. Returns "" on success, else the reason;
// a previous file of that name then stays as it was.
std::string WriteSoundFontFile(const std::string& path, const SoundFontInput& input);
