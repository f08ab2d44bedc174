// The filter setup screen of one voice.
#pragma once

// Edits the filter of voice v; returns 0, or the neighbouring voice to open
// the screen for next.
int FilterSetupScreen(int voice);
