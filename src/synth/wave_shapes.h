// The eight wave shapes of a voice and the eight harmonic filter shapes.
#pragma once

#include <string_view>

// The wave shape numbers, as stored in VoiceShape and ModShape.
enum class WaveShapeNumber {
    Sine = 0,
    Saw = 1,
    FallingSaw = 2,
    Square = 3,
    Triangle = 4,
    SoftSaw = 5,
    SoftFallingSaw = 6,
    Pulse = 7,
};

// Shape n (0..7, any other value is the sine) at phase x radians; p is the
// parameter byte of the pulse shape (7). Result in [-1, 1], period 2 pi.
double WaveShape(int n, double x, int p);

// Gain 0..1 of filter shape n (1..8) for harmonic k with controls c1, c2 and
// strength s (0..255). A shape outside 1..8 passes everything: exactly 1.
double FilterGain(int n, int k, double c1, double c2, int s);

// The 18-character name of filter shape n (0..8) as the filter setup screen
// shows it; any other n gives the name of 0.
std::string_view FilterShapeText(int n);
