/*
 * Finishes the rendered samples and lays them out as bytes. RemoveDc filters first and normalises
 * afterwards, by the peak the filter measured on its own output, because filtering changes the
 * levels. The byte functions write and read 16-bit samples low byte first, whatever the host's
 * order, as the WAV format needs.
 */
#include "synth/post_processing.h"

#include <cstdlib>
#include <cstring>

#include "synth/rounding.h"
#include "synth/vector_clones.h"

// The gain is in units of 1/256: a peak of 16384 gives 510 and comes out as 16384 x 510 / 256 =
// 32640. The peak must not be 0.
std::int64_t NormalisationGain(std::int64_t peak) {
    return RoundToInt(32767.0 / static_cast<double>(peak) * 255.0);
}

namespace {

// s x gain fits 32 bits: the same numbers in a loop the compiler vectorises.
KAVRILON_VECTOR_CLONES void NormaliseIn32Bits(std::int16_t* samples, std::size_t count, std::int32_t gain) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t x = (samples[i] * gain) / 256;
        samples[i] = static_cast<std::int16_t>(x > 32767 ? 32767 : x < -32768 ? -32768 : x);
    }
}

}  // namespace

void Normalise(std::span<std::int16_t> samples, std::int64_t gain) {
    // At 65536 the product with -32768 is exactly -2^31, the last value that fits 32 bits. Peaks
    // below 128 need larger gains and take the 64-bit loop.
    if (gain >= 0 && gain <= 65536) {
        NormaliseIn32Bits(samples.data(), samples.size(), static_cast<std::int32_t>(gain));
        return;
    }
    for (auto& s : samples) s = static_cast<std::int16_t>(ClampSample((s * gain) / 256));
}

void DcFilter::Apply(std::span<std::int16_t> samples) {
    for (auto& s : samples) {
        const std::int64_t x = s;
        // Uses the mean from before this sample. Halving brings a difference of up to 65535 back
        // into 16 bits.
        const std::int32_t y = ClampSample((x - mean_) / 2);
        mean_ = (mean_ * 5000 + x) / 5001;
        s = static_cast<std::int16_t>(y);
        peak_ = std::max<std::int64_t>(peak_, std::llabs(y));
    }
}

void RemoveDc(SampleData& samples) {
    DcFilter filter;
    filter.Apply(samples);
    // Output that is all zero has no peak to divide by and stays as it is.
    if (filter.Peak() != 0) Normalise(samples, NormalisationGain(filter.Peak()));
}

namespace {

// The header's four tags, in the order they appear.
constexpr const char* kTags[4] = {"RIFF", "WAVE", "fmt ", "data"};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, int i) {
    out.insert(out.end(), kTags[i], kTags[i] + 4);
}

}  // namespace

std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes, std::uint32_t rate) {
    std::vector<std::uint8_t> h;
    h.reserve(44);
    PutTag(h, 0);
    // The RIFF size leaves out the tag and the size field themselves: 44 - 8 = 36.
    Put32(h, 36 + dataBytes);
    PutTag(h, 1);
    PutTag(h, 2);
    Put32(h, 16);
    // Format 1 is PCM, followed by one channel.
    Put16(h, 1);
    Put16(h, 1);
    Put32(h, rate);
    Put32(h, rate * 2);
    Put16(h, 2);
    Put16(h, 16);
    PutTag(h, 3);
    Put32(h, dataBytes);
    return h;
}

std::vector<std::uint8_t> SampleBytes(std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    WriteSampleBytes(samples, bytes.data());
    return bytes;
}

void WriteSampleBytes(std::span<const std::int16_t> samples, std::uint8_t* bytes) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
}

void SamplesFromBytes(const std::uint8_t* bytes, std::span<std::int16_t> samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
}
