#include "shell/main_loop.h"

// The interactive screens arrive with the start screen; until then
// interactive mode ends at once.
void RunInteractiveMode() {}
