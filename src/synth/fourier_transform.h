// Radix-2 Fourier transform on separate real and imaginary arrays.
//
// Forward: X[k] = sum of x[m] e^(+2 pi i m k / n), unscaled.
// Inverse: x[m] = (1/n) sum of X[k] e^(-2 pi i m k / n).
// n must be a power of two from 2 to 32768; any other n writes an error
// message and ends the program. The inputs are left unchanged.
#pragma once

void ForwardTransform(int n, const double* reIn, const double* imIn, double* reOut, double* imOut);
void InverseTransform(int n, const double* reIn, const double* imIn, double* reOut, double* imOut);
