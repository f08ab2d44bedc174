#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string gProgramPath;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Creates the directory and its parents; the last one with the given mode.
std::string Ensure(const std::string& dir, mode_t mode) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), mode);
    return WithSlash(dir);
}

std::string Home() {
    const std::string home = Env("HOME");
    return home.empty() ? std::string("/tmp") : home;
}

std::string XdgDir(const char* var, const char* fallback) {
    std::string base = Env(var);
    if (base.empty() || base[0] != '/') base = Home() + fallback;
    return WithSlash(base) + "kavrilon";
}

}  // namespace

std::string ConfigDir() {
    const std::string home = Env("KAVRILON_HOME");
    if (!home.empty()) return Ensure(home, 0700);
    return Ensure(XdgDir("XDG_CONFIG_HOME", "/.config"), 0700);
}

std::string StateDir() {
    const std::string home = Env("KAVRILON_HOME");
    if (!home.empty()) return Ensure(home, 0700);
    return Ensure(XdgDir("XDG_STATE_HOME", "/.local/state"), 0700);
}

std::string TempDir() {
    const std::string home = Env("KAVRILON_HOME");
    if (!home.empty()) return Ensure(home, 0700);
    std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') return Ensure(WithSlash(runtime) + "kavrilon", 0700);
    return Ensure(XdgDir("XDG_CACHE_HOME", "/.cache") + "/tmp", 0700);
}

std::string DataDir() {
    const std::string home = Env("KAVRILON_DATA");
    if (!home.empty()) return WithSlash(home);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = gProgramPath;
    const std::filesystem::path dir = exe.parent_path();
    for (const auto& candidate : {dir / "share/kavrilon", dir.parent_path() / "share/kavrilon"}) {
        if (std::filesystem::is_directory(candidate, ec)) return WithSlash(candidate.string());
    }
    return WithSlash((dir / "share/kavrilon").string());
}

std::string ConfigFilePath() { return ConfigDir() + "kavrilon.cfg"; }

void SetProgramPath(const std::string& argv0) { gProgramPath = argv0; }
