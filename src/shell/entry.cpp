#include "shell/entry.h"

#include "params/instrument_params.h"

int RunProgram(int, char**) {
    ClearAllParams();
    return 0;
}
