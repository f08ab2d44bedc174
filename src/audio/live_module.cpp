/*
 * Finds the module file, loads it with dlopen and asks its entry point for a backend of this
 * header's version. OpenLiveBackend does this once and hands every later caller the same result, a
 * failure included.
 */
#include "audio/live_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

constexpr const char* kModuleName = "kavrilon-live.so";

std::string Executable() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? "" : exe.string();
}

LiveBackend* Load(std::string& error) {
    std::vector<std::string> candidates;
    // A file named by the variable is the only candidate; there is no falling back to the usual
    // places.
    if (const char* named = std::getenv("KAVRILON_LIVE_MODULE"); named != nullptr && *named != '\0') {
        candidates.emplace_back(named);
    } else {
        candidates = LiveModuleCandidates(Executable());
    }
    error = "kavrilon-live.so was not found";
    for (const std::string& path : candidates) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // RTLD_NOW resolves the module's functions here, so a missing library or symbol is an
        // error now rather than at a first call while playing.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            error = path + ": " + (why != nullptr ? why : "cannot be loaded");
            continue;
        }
        using Entry = LiveBackend* (*)(int);
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "kavrilon_live_backend"));
        LiveBackend* backend = entry != nullptr ? entry(kLiveBackendVersion) : nullptr;
        if (backend != nullptr) return backend;  // kept loaded for the whole run
        error = path + ": not a live module of this version";
        ::dlclose(handle);
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> LiveModuleCandidates(const std::string& executable) {
    const std::filesystem::path dir = std::filesystem::path(executable).parent_path();
    // For "/opt/k/bin/kavrilon": "/opt/k/bin/kavrilon-live.so", then
    // "/opt/k/lib/kavrilon/kavrilon-live.so".
    return {(dir / kModuleName).string(), (dir.parent_path() / "lib/kavrilon" / kModuleName).string()};
}

LiveBackend* OpenLiveBackend(std::string& error) {
    static std::once_flag once;
    static LiveBackend* backend = nullptr;
    static std::string reason;
    std::call_once(once, [] { backend = Load(reason); });
    // Judge success by the pointer alone: Load fills the reason before it tries any file, so it
    // can hold text beside a working backend.
    error = reason;
    return backend;
}
