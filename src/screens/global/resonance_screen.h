// The resonance screen: the resonance curve over frequency, its intensity, the per-harmonic depths and the voices it applies to.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void ResonanceScreen();
