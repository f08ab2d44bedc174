// Real-to-integer conversions of the engine: to the nearest integer with ties
// to even; a non-finite value gives 0 and a finite value outside the target
// range gives that range's end.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline std::int32_t RoundToInt(double x) {
    if (!std::isfinite(x)) return 0;
    const double r = std::nearbyint(x);
    if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

inline std::int64_t RoundToInt64(double x) {
    if (!std::isfinite(x)) return 0;
    const double r = std::nearbyint(x);
    // 2^63 is the first double above the range; -2^63 is its lowest value.
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Clamp to the range of a 16-bit sample.
inline std::int32_t ClampSample(std::int64_t x) {
    if (x > 32767) return 32767;
    if (x < -32768) return -32768;
    return static_cast<std::int32_t>(x);
}

inline constexpr double kPi = 3.14159265358979323846;
