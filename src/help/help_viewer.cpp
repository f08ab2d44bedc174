#include "help/help_viewer.h"

// Until the viewer exists, asking for help returns at once.
void ShowHelp(int /*topic*/, int /*value*/) {}
