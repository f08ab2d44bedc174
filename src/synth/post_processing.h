// The passes run over a finished sample file: normalisation, the DC filter of
// frequency-modulated instruments, and the RIFF WAVE header. They work on the
// samples in memory and give the same bytes as passes over the file would.
#pragma once

#include <cstdint>
#include <vector>

using SampleData = std::vector<std::int16_t>;

// gain := 32767 / peak x 255, rounded: the normalisation gain for a peak.
std::int64_t NormalisationGain(std::int64_t peak);

// Every sample s := (s x gain) div 256, clamped to 16 bits.
void Normalise(SampleData& samples, std::int64_t gain);

// Half of the difference from a running mean, then normalised again when the
// filtered peak is not 0.
void RemoveDc(SampleData& samples);

// The 44-byte header for `dataBytes` bytes of mono 16-bit samples at `rate`.
std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes, std::uint32_t rate);

// The samples as little-endian 16-bit words.
std::vector<std::uint8_t> SampleBytes(const SampleData& samples);
