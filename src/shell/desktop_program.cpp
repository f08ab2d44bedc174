/*
 * Finds the desktop program relative to this executable's real path and executes it in place of
 * the process. The name set by HandDesktopOverTo is shared state that the other functions read, so
 * set it first.
 */
#include "shell/desktop_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Keeps the caller's pointer, not a copy, so the string must outlive later calls.
const char* gDesktopProgram = nullptr;

}  // namespace

void HandDesktopOverTo(const char* name) { gDesktopProgram = name; }

bool HandsDesktopOver() { return gDesktopProgram != nullptr; }

std::vector<std::string> DesktopProgramCandidates(const std::string& executable) {
    const std::filesystem::path dir = std::filesystem::path(executable).parent_path();
    const std::string name = gDesktopProgram != nullptr ? gDesktopProgram : "kavrilon-desktop";
    // For /usr/bin/kavrilon the second candidate lies in /usr/lib/kavrilon.
    return {(dir / name).string(), (dir.parent_path() / "lib/kavrilon" / name).string()};
}

int RunDesktopProgram(char** argv) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    int error = ENOENT;
    std::string tried;
    for (const std::string& path : DesktopProgramCandidates(exe.string())) {
        if (!std::filesystem::exists(path, ec)) continue;
        ::execv(path.c_str(), argv);
        // execv returns only on failure; the next candidate is then tried.
        error = errno;
        tried = path;
    }
    if (tried.empty()) tried = DesktopProgramCandidates(exe.string()).back();
    std::fprintf(stderr, "kavrilon: cannot start %s, which runs the window and live play: %s\n", tried.c_str(),
                 std::strerror(error));
    return 1;
}
