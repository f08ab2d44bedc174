// libsamplerate is opened with dlopen on the first conversion: only a player
// at a rate outside the table converts, so a render, --help or --version
// never maps it (the library is large, and every object loaded at start costs
// each process its share of the loader's work).
#include "player/rate_conversion.h"

#include <dlfcn.h>
#include <samplerate.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kLibraryName = "libsamplerate.so.0";

struct SampleRateLibrary {
    decltype(&src_simple) simple = nullptr;
    decltype(&src_short_to_float_array) shortToFloat = nullptr;
};

SampleRateLibrary Open() {
    SampleRateLibrary lib;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        lib.simple = reinterpret_cast<decltype(&src_simple)>(dlsym(handle, "src_simple"));
        lib.shortToFloat = reinterpret_cast<decltype(&src_short_to_float_array)>(dlsym(handle, "src_short_to_float_array"));
    }
    if (lib.simple == nullptr || lib.shortToFloat == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "kavrilon: %s: keys at a rate outside the table stay silent\n",
                     why != nullptr ? why : kLibraryName);
        lib = {};
    }
    return lib;
}

// Opened once, on the first call from any render thread.
const SampleRateLibrary& Library() {
    static const SampleRateLibrary library = Open();
    return library;
}

}  // namespace

std::vector<std::int16_t> ConvertRate(const std::vector<std::int16_t>& in, double from, double to) {
    if (in.empty()) return {};
    const SampleRateLibrary& lib = Library();
    if (lib.simple == nullptr) return {};
    std::vector<float> src(in.size());
    lib.shortToFloat(in.data(), src.data(), static_cast<int>(in.size()));
    const double ratio = to / from;
    std::vector<float> dst(static_cast<std::size_t>(std::ceil(static_cast<double>(in.size()) * ratio)) + 1);
    SRC_DATA data{};
    data.data_in = src.data();
    data.data_out = dst.data();
    data.input_frames = static_cast<long>(src.size());
    data.output_frames = static_cast<long>(dst.size());
    data.src_ratio = ratio;
    if (lib.simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) return {};
    std::vector<std::int16_t> out(static_cast<std::size_t>(data.output_frames_gen));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = std::round(dst[i] * 32768.0f);
        out[i] = static_cast<std::int16_t>(x > 32767.0f ? 32767.0f : x < -32768.0f ? -32768.0f : x);
    }
    return out;
}
