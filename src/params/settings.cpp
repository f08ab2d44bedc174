/*
 * Holds the global settings and looks up sample rates; index 5 gives 44100.
 */
#include "params/settings.h"

#include <algorithm>

Settings gSettings{};

std::int32_t SampleRateForIndex(int index) {
    return kSampleRateTable[static_cast<std::size_t>(std::clamp(index, 1, 10) - 1)];
}
