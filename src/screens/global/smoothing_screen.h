// The smoothing / low-pass screen: the effect's kind, envelope, cut-off and resonance, and the voices it applies to.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void SmoothingScreen();

// "LPF Res." as tenths 0..99 of the readout "N.N", from the stored position 0..254.
int LpfResonanceTenths(int position);
// "LPF Maxf." in Hz: position / 256 of the way from the note's frequency to half the rate.
int LpfMaxFrequency(int position, double sampleRate, double noteFrequency);
