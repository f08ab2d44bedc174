/*
 * Reads a headerless sample file and turns its bytes into 16-bit values, block peaks and
 * harmonics. The format is passed to each call and not kept with the file, so one open file can be
 * read again under another format. ReadSamples and PeakMagnitude both fetch raw bytes through
 * ReadBytes and pick the byte that counts. The values from ReadSamples form the window that
 * PortionSums and TakeHarmonics analyse.
 */
#include "screens/voice/raw_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "synth/rounding.h"

std::int16_t ConvertSample(std::uint8_t mostSignificant, bool isSigned) {
    const int s = static_cast<std::int8_t>(mostSignificant);
    // Unsigned byte 128 is s = -128, so -32640 - 32768 = -65408 wraps to 128, near the middle.
    // Byte 0 gives -32768 and byte 255 gives 32513.
    const int value = isSigned ? s * 255 : s * 255 - 32768;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string ResolveSampleFileName(const std::string& name) {
    if (name.empty()) return {};
    ReadOnlyFile probe;
    if (probe.Open(name)) return name;
    // The name may differ in case only: try the directory's entries that
    // match it ignoring case. Wildcards cannot be typed into the name field,
    // but a name holding one is not taken as a pattern.
    if (HasWildcard(name)) return {};
    const std::string dir = DirectoryPart(NormalizeSeparators(name));
    for (const std::string& entry : FindMatches(name)) {
        if (probe.Open(dir + entry)) return dir + entry;
    }
    return {};
}

bool RawSampleFile::Open(const std::string& name) {
    // The previous file is closed first, so it is gone even when the new name cannot be opened.
    file_.Close();
    const std::string path = ResolveSampleFileName(name);
    return !path.empty() && file_.Open(path);
}

std::int64_t RawSampleFile::SampleCount(const RawFormat& format) const {
    // An odd last byte of 16-bit data is not counted: 1001 bytes hold 500 samples.
    return static_cast<std::int64_t>(file_.Size() / static_cast<std::uint64_t>(format.BytesPerSample()));
}

namespace {

// The byte of each sample that counts.
int MostSignificantIndex(const RawFormat& format) { return format.sixteenBit && format.littleEndian ? 1 : 0; }

std::vector<std::uint8_t> ReadBytes(const ReadOnlyFile& file, const RawFormat& format, std::int64_t position,
                                    int count) {
    const std::size_t width = static_cast<std::size_t>(format.BytesPerSample());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * width, 0);
    if (!file.IsOpen() || position < 0 || count <= 0) return bytes;
    // Positions count samples, so they are multiplied by the width to get the byte offset.
    const long n = file.ReadAt(static_cast<std::uint64_t>(position) * width, bytes.data(), bytes.size());
    // What was not read stays 0, as does everything after a read error.
    if (n < 0) std::fill(bytes.begin(), bytes.end(), 0);
    else std::fill(bytes.begin() + n, bytes.end(), 0);
    return bytes;
}

}  // namespace

std::vector<std::int16_t> RawSampleFile::ReadSamples(const RawFormat& format, std::int64_t position, int count) const {
    std::vector<std::int16_t> values(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (!file_.IsOpen()) return values;
    const std::vector<std::uint8_t> bytes = ReadBytes(file_, format, position, count);
    const std::size_t width = static_cast<std::size_t>(format.BytesPerSample());
    const std::size_t msb = static_cast<std::size_t>(MostSignificantIndex(format));
    const std::int64_t total = SampleCount(format);
    // The zero fill must not be converted, since a zero byte of unsigned data would come out as
    // -32768; the loop stops at the sample count instead.
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Past the end of the file the samples are 0, whatever the format.
        if (position + static_cast<std::int64_t>(i) >= total) break;
        values[i] = ConvertSample(bytes[i * width + msb], format.isSigned);
    }
    return values;
}

int RawSampleFile::PeakMagnitude(const RawFormat& format, std::int64_t position, int count) const {
    if (!file_.IsOpen()) return 0;
    const std::vector<std::uint8_t> bytes = ReadBytes(file_, format, position, count);
    const std::size_t width = static_cast<std::size_t>(format.BytesPerSample());
    const std::size_t msb = static_cast<std::size_t>(MostSignificantIndex(format));
    const std::int64_t total = SampleCount(format);
    int peak = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (position + static_cast<std::int64_t>(i) >= total) break;
        const int b = bytes[i * width + msb];
        // Silence in unsigned data is byte 128, so byte 0 gives the magnitude 128 and byte 255
        // gives 127.
        const int v = format.isSigned ? static_cast<std::int8_t>(b) : b - 128;
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

double HarmonicSums::Magnitude() const { return std::sqrt(sine * sine + cosine * cosine); }

HarmonicSums PortionSums(const std::vector<std::int16_t>& window, int a, int b, int k) {
    HarmonicSums sums;
    const int n = b - a;
    if (n <= 0) return sums;
    // The range is clipped to the window, but the angles still use the full n and the unclipped a.
    const int last = std::min(b, static_cast<int>(window.size()) - 1);
    for (int w = std::max(a, 0); w <= last; ++w) {
        const double angle = 2 * std::numbers::pi * k * (w - a) / n;
        sums.sine += window[static_cast<std::size_t>(w)] * std::sin(angle);
        sums.cosine += window[static_cast<std::size_t>(w)] * std::cos(angle);
    }
    // The common divisor changes neither the phase nor the ratio of two magnitudes, so
    // TakeHarmonics does not depend on it.
    sums.sine /= 600;
    sums.cosine /= 600;
    return sums;
}

// With a limit of 64, n = 100 gives 49 and n = 128 gives 64. For n below 2 the result is -1, so
// callers must accept a count that is not positive.
int PortionHarmonicLimit(int n, int limit) { return n / 2 < limit ? n / 2 - 1 : limit; }

TakenHarmonics TakeHarmonics(const std::vector<std::int16_t>& window, int start, int end, int harmonicCount) {
    TakenHarmonics taken;
    const int a = std::min(start, end), b = std::max(start, end);
    const int n = std::max(b - a, 1);
    const int count = std::min(PortionHarmonicLimit(n, harmonicCount), 64);
    std::array<double, 64> magnitude{};
    double largest = 0;
    for (int k = 1; k <= count; ++k) {
        const HarmonicSums sums = PortionSums(window, a, a + n, k);
        // The phase of a sine: the angle of (sine sum, cosine sum).
        const double phase = std::atan2(sums.cosine, sums.sine);
        // pi / 2 becomes 64 units. pi becomes 128, which the byte conversion stores as -128, the
        // same angle one turn away.
        const std::int32_t units = RoundToInt(phase / std::numbers::pi * 128);
        taken.phases[static_cast<std::size_t>(k - 1)] = static_cast<std::int8_t>(static_cast<std::uint8_t>(units & 0xFF));
        magnitude[static_cast<std::size_t>(k - 1)] = sums.Magnitude();
        largest = std::max(largest, sums.Magnitude());
    }
    // Guards the division below, and is also the way out when the portion is too short to give a
    // harmonic.
    if (largest == 0) return TakenHarmonics{};
    for (int k = 0; k < count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        taken.amplitudes[i] = static_cast<std::uint8_t>(RoundToInt(magnitude[i] / largest * 255));
        if (taken.amplitudes[i] == 0) taken.phases[i] = 0;
    }
    return taken;
}
