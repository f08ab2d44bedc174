// A headerless sample file read as a voice's source: its sample format, the
// conversion of a sample to the 16-bit values of the views, and the harmonic
// analysis of a marked portion.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

struct RawFormat {
    bool sixteenBit = false;
    bool littleEndian = true;
    bool isSigned = true;

    int BytesPerSample() const { return sixteenBit ? 2 : 1; }
};

// Only a sample's most significant byte counts: taken as a signed byte s it
// gives s * 255 for signed data and s * 255 - 32768 for unsigned data, in
// 16-bit arithmetic with wrap-around.
std::int16_t ConvertSample(std::uint8_t mostSignificant, bool isSigned);

// The file the name stands for: the name as typed when it opens, else the
// first entry of the same directory whose name matches it ignoring case.
// Empty when neither opens.
std::string ResolveSampleFileName(const std::string& name);

class RawSampleFile {
public:
    // Opens the file for reading (see ResolveSampleFileName); only regular
    // files are opened.
    bool Open(const std::string& name);
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }
    std::uint64_t Size() const { return file_.Size(); }
    std::int64_t SampleCount(const RawFormat& format) const;

    // count converted samples from sample position on; 0 past the end of the
    // file (and everywhere when no file is open).
    std::vector<std::int16_t> ReadSamples(const RawFormat& format, std::int64_t position, int count) const;

    // The largest magnitude (0..128) of the most significant bytes of count
    // samples from position on, 128 taken off for unsigned data.
    int PeakMagnitude(const RawFormat& format, std::int64_t position, int count) const;

private:
    ReadOnlyFile file_;
};

// The sums of harmonic k over the portion from sample a to sample b
// inclusive (a period of length n = b - a), each divided by 600.
struct HarmonicSums {
    double sine = 0;
    double cosine = 0;
    double Magnitude() const;
};
HarmonicSums PortionSums(const std::vector<std::int16_t>& window, int a, int b, int k);

// How many harmonics a portion of length n gives: n div 2 - 1, at most limit.
int PortionHarmonicLimit(int n, int limit);

// A voice's harmonics taken from the portion between the markers: the
// amplitudes scaled so that the largest is 255 (all 0 for a silent portion),
// phases in units of pi/128 (0 where the amplitude is 0).
struct TakenHarmonics {
    std::array<std::uint8_t, 64> amplitudes{};
    std::array<std::int8_t, 64> phases{};
};
TakenHarmonics TakeHarmonics(const std::vector<std::int16_t>& window, int start, int end, int harmonicCount);
