// How many processor cores the program may run on.
#pragma once

// The cores in the process's CPU affinity mask (at least 1).
int UsableCores();
