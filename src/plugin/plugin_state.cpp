// The plug-in's state: the instrument file's path (as the host maps it, so a
// session can be moved or bundled with its files) and the 17002 bytes of the
// instrument that plays, so the session sounds the same when the file is gone.
#include <lv2/atom/atom.h>

#include <cstdlib>
#include <cstring>

#include "plugin/kavrilon_plugin.h"
#include "plugin/features.h"

namespace {

// The host's paths are freed by the host's function when it gives one.
void FreePath(const LV2_Feature* const* features, char* path) {
    const auto* freePath = static_cast<const LV2_State_Free_Path*>(FindFeature(features, LV2_STATE__freePath));
    if (freePath != nullptr) {
        freePath->free_path(freePath->handle, path);
    } else {
        std::free(path);
    }
}

std::string MapPath(const LV2_Feature* const* features, const std::string& path, bool toAbstract) {
    const auto* map = static_cast<const LV2_State_Map_Path*>(FindFeature(features, LV2_STATE__mapPath));
    if (map == nullptr) return path;
    char* mapped = toAbstract ? map->abstract_path(map->handle, path.c_str())
                              : map->absolute_path(map->handle, path.c_str());
    if (mapped == nullptr) return path;
    std::string s = mapped;
    FreePath(features, mapped);
    return s;
}

}  // namespace

LV2_State_Status KavrilonPlugin::Save(LV2_State_Store_Function store, LV2_State_Handle handle,
                                      const LV2_Feature* const* features) {
    const std::lock_guard<std::mutex> lock(sourceMutex_);
    const std::uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    if (!source_.FollowedPath().empty()) {
        const std::string path = MapPath(features, source_.FollowedPath(), true);
        store(handle, uris_.file, path.c_str(), path.size() + 1, uris_.atomPath, flags);
    }
    if (source_.HasInstrument())
        store(handle, uris_.image, &source_.Params(), sizeof(InstrumentParams), uris_.atomChunk, flags);
    return LV2_STATE_SUCCESS;
}

LV2_State_Status KavrilonPlugin::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                         const LV2_Feature* const* features) {
    std::string path;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* value = retrieve(handle, uris_.file, &size, &type, &flags);
    if (value != nullptr && (type == uris_.atomPath || type == uris_.atomString)) {
        const auto* text = static_cast<const char*>(value);
        path = MapPath(features, std::string(text, strnlen(text, size)), false);
    }
    value = retrieve(handle, uris_.image, &size, &type, &flags);
    const std::optional<InstrumentParams> saved = ParamsFromImage(value, size);

    const std::lock_guard<std::mutex> lock(sourceMutex_);
    const LoadOutcome outcome = RestoreInstrument(path, saved);
    if (outcome.loaded) Play();
    // Restore never runs alongside run(), so the audio side's copy is set here.
    if (outcome.attempted) TakeReply(MakeReply(outcome.message));
    return LV2_STATE_SUCCESS;
}

// The file when it loads, else the session's copy; the log says which.
LoadOutcome KavrilonPlugin::RestoreInstrument(const std::string& path, const std::optional<InstrumentParams>& saved) {
    LoadOutcome outcome;
    if (!path.empty()) outcome = source_.Load(path);
    if (outcome.loaded) {
        outcome.message = "restored " + path + " from the file";
        lv2_log_note(&logger_, "kavrilon: %s\n", outcome.message.c_str());
    } else if (saved && path.empty()) {
        source_.Adopt(*saved, path);
        outcome = {true, true, "restored the instrument saved in the session"};
        lv2_log_note(&logger_, "kavrilon: %s\n", outcome.message.c_str());
    } else if (saved) {
        source_.Adopt(*saved, path);
        outcome = {true, true, outcome.message + "; playing the instrument as saved in the session"};
        lv2_log_warning(&logger_, "kavrilon: %s\n", outcome.message.c_str());
    } else if (outcome.attempted) {
        lv2_log_error(&logger_, "kavrilon: %s\n", outcome.message.c_str());
    }
    return outcome;
}
