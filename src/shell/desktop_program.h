// The program in two parts under one command. The window and live play open
// SDL2 and the live module with dlopen, which a statically linked program
// cannot do; a render, --help, --version and the usage screen need neither.
// So `kavrilon` is linked statically (it maps no shared library, and the
// dynamic loader does no work for it) and executes the dynamic program
// `kavrilon-desktop` in its place, with the same arguments, when the window
// or live play is asked for. A build with one program (the sanitizer build)
// hands nothing over.
#pragma once

#include <string>
#include <vector>

// Makes this program hand the window and live play over to the program
// `name` (called by the static program's main).
void HandDesktopOverTo(const char* name);
bool HandsDesktopOver();

// Where the desktop program is looked for, for this executable: beside it (a
// build tree), then in ../lib/kavrilon (an installed program).
std::vector<std::string> DesktopProgramCandidates(const std::string& executable);

// Executes the desktop program in place of this process; returns only when
// it cannot (status 1, the reason said on stderr).
int RunDesktopProgram(char** argv);
