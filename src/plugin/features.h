// The data of a host feature by its URI.
#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

inline void* FindFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}
