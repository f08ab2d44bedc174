// The settings that belong to the installation rather than to one instrument.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<std::int32_t, 10> kSampleRateTable = {
    11025, 16744, 22050, 33488, 44100, 48000, 64000, 66976, 88200, 96000};

// The table entry for a 1-based index; an index outside 1..10 (possible only
// from a foreign configuration file) is clamped to the table.
std::int32_t SampleRateForIndex(int index);

struct Settings {
    std::uint8_t SampleRateIndex = 5;
    std::int32_t SampleRate = 44100;
    std::uint8_t WavOutput = 1;
    std::uint8_t HighQuality = 0;
    std::uint8_t RealTimeOff = 0;
    std::uint8_t RealDraw = 1;
    std::uint8_t Maximize = 0;
    std::uint8_t UseFlats = 1;
    std::uint8_t ConstDuration = 0;
    std::uint8_t SbPortChoice = 2;
    std::uint8_t SbIrqChoice = 3;
    std::uint8_t TestChorus = 1;
    std::uint8_t MouseSensitivity = 15;
};

extern Settings gSettings;
