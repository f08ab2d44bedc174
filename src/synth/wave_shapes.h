// The eight wave shapes of a voice and the eight harmonic filter shapes.
#pragma once

// Shape n (0..7, any other value is the sine) at phase x radians; p is the
// parameter byte of the pulse shape (7). Result in [-1, 1], period 2 pi.
double WaveShape(int n, double x, int p);

// Gain 0..1 of filter shape n (1..8) for harmonic k with controls c1, c2 and
// strength s (0..255). A shape outside 1..8 passes everything.
double FilterGain(int n, int k, double c1, double c2, int s);
