/*
 * Hands the arguments to RunProgram, after HandDesktopOverTo where a desktop program is
 * configured.
 */
#include "shell/entry.h"
#ifdef KAVRILON_DESKTOP_PROGRAM
#include "shell/desktop_program.h"
#endif

int main(int argc, char** argv) {
#ifdef KAVRILON_DESKTOP_PROGRAM
    HandDesktopOverTo(KAVRILON_DESKTOP_PROGRAM);
#endif
    return RunProgram(argc, argv);
}
