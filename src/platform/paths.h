// Where the program's own files live on Linux.
//
// KAVRILON_HOME, when set, holds all of them in one directory (tests use it).
// Otherwise: the configuration in $XDG_CONFIG_HOME/kavrilon, recovery copies
// in $XDG_STATE_HOME/kavrilon, temporary files in $XDG_RUNTIME_DIR/kavrilon
// or $XDG_CACHE_HOME/kavrilon/tmp, and the help file with the installed data.
// The XDG defaults are under HOME, or under the password database's home
// directory when HOME is unset; never under a shared directory.
//
// A directory the program uses must be a real directory (not a symbolic
// link), owned by the user and not writable by others; one that is not is
// refused with a line on stderr, and never chmod-ed. Missing directories are
// made with mode 0700 only when something is written into them.
#pragma once

#include <string>

enum class DirUse {
    Find,    // only look: a missing directory is returned as it would be
    Create,  // make it (and its parents) when missing
};

// Each returns a directory with its trailing '/', or "" when it cannot be
// used (the reason was written on stderr).
std::string ConfigDir(DirUse use = DirUse::Create);
std::string StateDir(DirUse use = DirUse::Create);
// Never "": when the usual directory cannot be used, a private directory
// made with mkdtemp for this run (removed at exit when empty).
std::string TempDir();
// Installed read-only data: share/kavrilon beside or above the executable.
std::string DataDir();

// ConfigDir() + "kavrilon.cfg", or "" when there is no usable directory.
std::string ConfigFilePath(DirUse use = DirUse::Create);

// False (with a line on stderr) when KAVRILON_HOME names something that is
// not a directory.
bool ProgramHomeIsUsable();

// Records argv[0] so DataDir() can find the data beside the executable.
void SetProgramPath(const std::string& argv0);
