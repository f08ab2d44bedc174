// A sound card whose output is captured, with the settings and parameter set
// at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/settings.h"
#include "platform/sound_device.h"

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSettings = Settings{};
        ClearAllParams();
        UpdateNoteFrequency();
        Install(true);
        MixerWrite(kVolumeRegister, kStartVolume);
    }
    void TearDown() override {
        StopPlayback();
        InstallSoundDevice(MakeSilentSoundDevice());
    }
    void Install(bool available) {
        auto device = std::make_unique<CaptureSoundDevice>(available);
        capture = device.get();
        InstallSoundDevice(std::move(device));
    }

    CaptureSoundDevice* capture = nullptr;
};

// Writes raw 16-bit little-endian samples (and optionally one stray byte).
inline void WriteSamples(const std::string& path, const std::vector<std::int16_t>& samples,
                         bool strayByte = false) {
    std::ofstream out(path, std::ios::binary);
    for (std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        out.put(static_cast<char>(u & 0xFF));
        out.put(static_cast<char>(u >> 8));
    }
    if (strayByte) out.put('\x7f');
}

// Samples spanning the whole range, different from their neighbours.
inline std::vector<std::int16_t> RampSamples(std::size_t n) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 2654435761u >> 16));
    return v;
}

// What the card plays for a file: each sample's high byte + 128.
inline std::uint8_t PlayedByte(std::int16_t sample) {
    return static_cast<std::uint8_t>(static_cast<std::int8_t>(static_cast<std::uint16_t>(sample) >> 8) +
                                     128);
}
