#include "screens/voice/combine_screen.h"

// Until the combine screen exists, nothing is combined.
bool CombineVoices(int /*marked*/, int /*target*/) { return false; }
