// The URIs of the plug-in and of the LV2 vocabulary it speaks, mapped once at
// instantiation.
#pragma once

#include <lv2/urid/urid.h>

inline constexpr const char kPluginUri[] = "urn:kavrilon:lv2:instrument";
// The instrument file: the patch:writable parameter and the state property.
inline constexpr const char kFileUri[] = "urn:kavrilon:lv2:file";
// The 17002 bytes of the instrument that plays, kept in the state.
inline constexpr const char kImageUri[] = "urn:kavrilon:lv2:image";
// What the last load did, or why it failed (patch:readable).
inline constexpr const char kStatusUri[] = "urn:kavrilon:lv2:status";

struct PluginUris {
    explicit PluginUris(const LV2_URID_Map& map);

    LV2_URID atomBlank, atomChunk, atomObject, atomPath, atomSequence, atomString, atomUri, atomUrid;
    LV2_URID midiEvent;
    LV2_URID patchGet, patchSet, patchProperty, patchValue;
    LV2_URID file, image, status;
};
