// Where the program's own files live on Linux.
//
// KAVRILON_HOME, when set, holds all of them in one directory (tests use it).
// Otherwise: the configuration in $XDG_CONFIG_HOME/kavrilon, recovery copies
// in $XDG_STATE_HOME/kavrilon, temporary files in a private per-user
// directory (mode 0700), and the help file with the installed data.
#pragma once

#include <string>

// Each returns a directory with its trailing '/', created when missing.
std::string ConfigDir();
std::string StateDir();
std::string TempDir();
// Installed read-only data: share/kavrilon beside or above the executable.
std::string DataDir();

std::string ConfigFilePath();  // ConfigDir() + "kavrilon.cfg"

// Records argv[0] so DataDir() can find the data beside the executable.
void SetProgramPath(const std::string& argv0);
