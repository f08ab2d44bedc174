// Raw 16-bit sample files for the playback tests, and the bytes the card
// plays for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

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
