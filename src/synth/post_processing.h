// The passes run over a finished sample file: normalisation, the DC filter of
// frequency-modulated instruments, and the RIFF WAVE header. They work on
// samples in memory, a piece at a time, and give the same bytes as passes over
// the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

using SampleData = std::vector<std::int16_t>;

// gain := 32767 / peak x 255, rounded: the normalisation gain for a peak.
std::int64_t NormalisationGain(std::int64_t peak);

// Every sample s := (s x gain) div 256, clamped to 16 bits.
void Normalise(std::span<std::int16_t> samples, std::int64_t gain);

// The DC filter's pass, which may run over the samples in pieces: each
// sample becomes half of its difference from a running mean.
class DcFilter {
public:
    void Apply(std::span<std::int16_t> samples);
    std::int64_t Peak() const { return peak_; }  // P2, the filtered peak so far

private:
    std::int64_t mean_ = 0;
    std::int64_t peak_ = 0;
};

// The DC filter over all the samples, then normalised again when the filtered
// peak is not 0.
void RemoveDc(SampleData& samples);

// The 44-byte header for `dataBytes` bytes of mono 16-bit samples at `rate`.
std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes, std::uint32_t rate);

// The samples as little-endian 16-bit words (into 2 x size bytes at `bytes`), and back.
std::vector<std::uint8_t> SampleBytes(std::span<const std::int16_t> samples);
void WriteSampleBytes(std::span<const std::int16_t> samples, std::uint8_t* bytes);
void SamplesFromBytes(const std::uint8_t* bytes, std::span<std::int16_t> samples);
