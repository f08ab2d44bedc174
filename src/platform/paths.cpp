/*
 * Works out where settings, state, temporary files and program data live. KAVRILON_HOME, when set,
 * takes the place of the per-purpose XDG directories, which fall back to paths under the home
 * directory. The directory chosen for settings, state or temporary files goes through UsableDir,
 * which creates or checks it and returns it with a trailing '/', or "" when it must not be used.
 * TempDir alone has a further fallback, a directory made for this run. DataDir skips these checks
 * and looks for an existing directory near the executable.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

std::string gProgramPath;
// Guards both the set in Refuse and the name in RunTempDir. It is not recursive, so RunTempDir
// must not call Refuse while holding it.
std::mutex gMutex;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string WithoutSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Says once per directory why it is not used.
void Refuse(const std::string& dir, const std::string& reason) {
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!told.insert(dir).second) return;
    std::fprintf(stderr, "kavrilon: %s: %s\n", dir.c_str(), reason.c_str());
}

// Makes every missing directory above `dir`, each with mode 0700.
bool MakeParents(const std::string& dir) {
    // Starts at 1 to skip the root slash. For "/a/b/c" it makes "/a" and "/a/b"; the last part is
    // left to the caller.
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Why an existing entry cannot serve as a private directory, or "".
std::string PrivateDirectoryProblem(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "is a symbolic link; not used";
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (st.st_uid != ::geteuid()) return "belongs to another user; not used";
    // Write permission for the group or others is refused: 0755 & 022 is 0 and passes, 0775 & 022
    // is 020 and does not.
    if ((st.st_mode & 022) != 0) return "can be written by other users; not used";
    return "";
}

// The directory with its trailing '/' when it can be used (made when missing
// with Create), else "" after saying why.
std::string UsableDir(const std::string& path, DirUse use) {
    if (path.empty()) return "";
    // lstat follows a link whose name ends in '/', so the slash must go for a symbolic link to be
    // noticed.
    const std::string dir = WithoutSlash(path);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            Refuse(dir, std::strerror(errno));
            return "";
        }
        // Looking only: a missing directory is still named, but nothing is created.
        if (use == DirUse::Find) return WithSlash(dir);
        if ((!MakeParents(dir) || ::mkdir(dir.c_str(), 0700) != 0) && errno != EEXIST) {
            Refuse(dir, std::strerror(errno));
            return "";
        }
        // Another process may have made the entry in the meantime (EEXIST), so what is there now
        // gets the same checks.
        if (::lstat(dir.c_str(), &st) != 0) {
            Refuse(dir, std::strerror(errno));
            return "";
        }
    }
    const std::string problem = PrivateDirectoryProblem(st);
    if (!problem.empty()) {
        Refuse(dir, problem);
        return "";
    }
    return WithSlash(dir);
}

// HOME, or the password database's home directory when HOME is unset.
std::string Home() {
    const std::string home = Env("HOME");
    if (!home.empty() && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        return pw->pw_dir;
    }
    return "";
}

std::string XdgDir(const char* var, const char* fallback) {
    std::string base = Env(var);
    // A relative value counts as unset.
    if (base.empty() || base[0] != '/') {
        const std::string home = Home();
        if (home.empty()) {
            Refuse(std::string("$") + var, "no home directory (HOME is unset and the user has none)");
            return "";
        }
        base = home + fallback;
    }
    return WithSlash(base) + "kavrilon";
}

std::string ProgramHome() { return Env("KAVRILON_HOME"); }

// A private directory made for this run when the usual one cannot be used.
std::string RunTempDir() {
    static std::string dir;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!dir.empty()) return dir;
    std::string base = Env("TMPDIR");
    if (base.empty() || base[0] != '/') base = "/tmp";
    std::string tmpl = WithSlash(base) + "kavrilon-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
        tmpl = "/tmp/kavrilon-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) return "";
    }
    dir = WithSlash(tmpl);
    // rmdir removes the directory only if it is empty by then. The handler is registered after dir
    // was constructed, so it runs before dir is destroyed.
    std::atexit([] { ::rmdir(dir.c_str()); });
    return dir;
}

}  // namespace

std::string ConfigDir(DirUse use) {
    const std::string home = ProgramHome();
    return UsableDir(home.empty() ? XdgDir("XDG_CONFIG_HOME", "/.config") : home, use);
}

std::string StateDir(DirUse use) {
    const std::string home = ProgramHome();
    return UsableDir(home.empty() ? XdgDir("XDG_STATE_HOME", "/.local/state") : home, use);
}

std::string TempDir() {
    const std::string home = ProgramHome();
    std::string dir;
    if (!home.empty()) {
        dir = UsableDir(home, DirUse::Create);
    } else if (const std::string runtime = Env("XDG_RUNTIME_DIR"); !runtime.empty() && runtime[0] == '/') {
        dir = UsableDir(WithSlash(runtime) + "kavrilon", DirUse::Create);
    } else {
        const std::string cache = XdgDir("XDG_CACHE_HOME", "/.cache");
        // XdgDir has already reported an empty cache path; UsableDir turns it into "" without a
        // second message, which leads to the fallback below.
        dir = UsableDir(cache.empty() ? "" : cache + "/tmp", DirUse::Create);
    }
    return dir.empty() ? RunTempDir() : dir;
}

std::string DataDir() {
    const std::string home = Env("KAVRILON_DATA");
    if (!home.empty()) return WithSlash(home);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Needs SetProgramPath to have been called before.
    if (ec) exe = gProgramPath;
    const std::filesystem::path dir = exe.parent_path();
    // Beside the program (a build tree), PREFIX/share for PREFIX/bin/kavrilon,
    // and for PREFIX/lib/kavrilon/kavrilon-desktop.
    for (const auto& candidate : {dir / "share/kavrilon", dir.parent_path() / "share/kavrilon",
                                  dir.parent_path().parent_path() / "share/kavrilon"}) {
        if (std::filesystem::is_directory(candidate, ec)) return WithSlash(candidate.string());
    }
    // With no candidate present the first one is still returned, so the result is never empty.
    return WithSlash((dir / "share/kavrilon").string());
}

std::string ConfigFilePath(DirUse use) {
    const std::string dir = ConfigDir(use);
    return dir.empty() ? "" : dir + "kavrilon.cfg";
}

bool ProgramHomeIsUsable() {
    const std::string home = ProgramHome();
    struct stat st {};
    // A missing directory passes, since UsableDir can create it later; only an existing entry that
    // is not a directory is an error.
    if (home.empty() || ::stat(home.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
    std::fprintf(stderr, "kavrilon: KAVRILON_HOME \"%s\": %s\n", home.c_str(), std::strerror(ENOTDIR));
    return false;
}

void SetProgramPath(const std::string& argv0) { gProgramPath = argv0; }
