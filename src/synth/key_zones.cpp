/*
 * Starts each zone one key above the last, so no key is missed: notes 39 and 43, MIDI 60 and 64,
 * split at 62.
 */
#include "synth/key_zones.h"

std::vector<KeyZone> KeyZones(const std::vector<RenderedKey>& keys) {
    std::vector<KeyZone> zones;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        KeyZone z;
        z.rootKey = MidiNote(keys[i].note);
        z.lowKey = zones.empty() ? 0 : zones.back().highKey + 1;
        z.highKey = i + 1 < keys.size() ? (z.rootKey + MidiNote(keys[i + 1].note)) / 2 : 127;
        zones.push_back(z);
    }
    return zones;
}
