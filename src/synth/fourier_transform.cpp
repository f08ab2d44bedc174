/*
 * Copies the input into bit-reversed order, then merges short transforms into longer ones in place
 * within the output arrays. Both directions share Transform: the sign of the angle selects the
 * direction, and the inverse alone divides by n.
 */
#include "synth/fourier_transform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "synth/rounding.h"

namespace {

bool IsPowerOfTwoSize(int n) { return n >= 2 && n <= 32768 && (n & (n - 1)) == 0; }

int Bits(int n) {
    int b = 0;
    while ((n >> b) != 1) ++b;
    return b;
}

// With 3 bits, index 1 (001) goes to 4 (100), and 4 goes back to 1.
unsigned Reverse(unsigned i, int bits) {
    unsigned r = 0;
    for (int b = 0; b < bits; ++b) {
        r = (r << 1) | (i & 1u);
        i >>= 1;
    }
    return r;
}

void Transform(int n, double angle, const double* reIn, const double* imIn, double* reOut,
               double* imOut) {
    if (!IsPowerOfTwoSize(n)) {
        std::printf("Error in procedure Fourier:  NumSamples=%d is not a positive integer power of 2.\n",
                    n);
        std::fflush(stdout);
        std::exit(1);  // a programming error must not look like success
    }
    const int bits = Bits(n);
    // The output arrays must not overlap the inputs, or entries would be overwritten before they
    // are read.
    for (int i = 0; i < n; ++i) {
        const unsigned r = Reverse(static_cast<unsigned>(i), bits);
        reOut[r] = reIn[i];
        imOut[r] = imIn[i];
    }
    // Each pass joins neighbouring transforms of length h into one of length s, so the passes must
    // run from short to long.
    for (int s = 2; s <= n; s *= 2) {
        const int h = s / 2;
        const double theta = angle / s;
        const double half = std::sin(theta / 2.0);
        // This equals 1 - cos(theta), but avoids the digits lost by subtracting nearly equal
        // numbers at small angles.
        const double alpha = 2.0 * half * half;
        const double beta = std::sin(theta);
        for (int i = 0; i < n; i += s) {
            double wr = 1.0;
            double wi = 0.0;
            for (int j = i; j < i + h; ++j) {
                const int k = j + h;
                const double tr = wr * reOut[k] - wi * imOut[k];
                const double ti = wr * imOut[k] + wi * reOut[k];
                reOut[k] = reOut[j] - tr;
                imOut[k] = imOut[j] - ti;
                reOut[j] = reOut[j] + tr;
                imOut[j] = imOut[j] + ti;
                // Both updates need the old wr, so its change waits in t until wi is done.
                const double t = alpha * wr + beta * wi;
                wi = wi - (alpha * wi - beta * wr);
                wr = wr - t;
            }
        }
    }
}

}  // namespace

void ForwardTransform(int n, const double* reIn, const double* imIn, double* reOut, double* imOut) {
    Transform(n, 2.0 * kPi, reIn, imIn, reOut, imOut);
}

void InverseTransform(int n, const double* reIn, const double* imIn, double* reOut, double* imOut) {
    Transform(n, -2.0 * kPi, reIn, imIn, reOut, imOut);
    for (int i = 0; i < n; ++i) {
        reOut[i] = reOut[i] / n;
        imOut[i] = imOut[i] / n;
    }
}
