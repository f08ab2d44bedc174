// The smoothing / low-pass screen: the effect's kind, envelope, cut-off and resonance, and the voices it applies to.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void SmoothingScreen();
