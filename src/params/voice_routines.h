// Voice utilities shared by the screens and the engine. They read only the
// parameter set and the values passed in, never the program's globals.
#pragma once

#include "params/instrument_params.h"

// True when any amplitude 1..HarmonicCount of voice v (1..32) is non-zero
// (none with a count of 0; a count above 64 reads 64).
bool VoiceHasHarmonics(const InstrumentParams& p, int v);

// Frequency of a voice with the given detune at the note frequency: +-2 % in
// the proportional scale (FreqScaleMode != 0), +-5 Hz in the linear one,
// rounded to 0.01 Hz.
double VoiceFrequency(const InstrumentParams& p, int detune, double noteFrequency);

// The highest harmonic below half the sampling rate: rate / note / 2, rounded.
int NyquistHarmonic(double sampleRate, double noteFrequency);

// Copies every per-voice field of voice src to voice dst (1..32).
void CopyVoice(InstrumentParams& p, int src, int dst);

double TremoloRateHz(int b);  // 7 x (b + 1) / 256 Hz
double VibratoRateHz(int b);  // 6 x (b + 1) / 256 Hz
double ByteFraction(int b);   // b / 256
