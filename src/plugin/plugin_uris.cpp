/*
 * Asks the host's urid:map feature for the integer ids that later comparisons and messages use in
 * place of URI strings.
 */
#include "plugin/plugin_uris.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>

namespace {

LV2_URID Map(const LV2_URID_Map& map, const char* uri) { return map.map(map.handle, uri); }

}  // namespace

// The lookups do not depend on one another. The ids are the host's own choice, so they hold only
// for the session that mapped them and must not be saved.
PluginUris::PluginUris(const LV2_URID_Map& map)
    : atomBlank(Map(map, LV2_ATOM__Blank)),
      atomChunk(Map(map, LV2_ATOM__Chunk)),
      atomObject(Map(map, LV2_ATOM__Object)),
      atomPath(Map(map, LV2_ATOM__Path)),
      atomSequence(Map(map, LV2_ATOM__Sequence)),
      atomString(Map(map, LV2_ATOM__String)),
      atomUri(Map(map, LV2_ATOM__URI)),
      atomUrid(Map(map, LV2_ATOM__URID)),
      midiEvent(Map(map, LV2_MIDI__MidiEvent)),
      patchGet(Map(map, LV2_PATCH__Get)),
      patchSet(Map(map, LV2_PATCH__Set)),
      patchProperty(Map(map, LV2_PATCH__property)),
      patchValue(Map(map, LV2_PATCH__value)),
      file(Map(map, kFileUri)),
      image(Map(map, kImageUri)),
      status(Map(map, kStatusUri)) {}
