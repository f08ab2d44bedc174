// The setup screen: harmonic and voice counts, sampling rate, quality, output format, card settings, test mode, volume and mouse sensitivity.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void SetupScreen();
