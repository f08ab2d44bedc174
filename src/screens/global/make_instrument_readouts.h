// The make-instrument screen's readouts and options: the note under the
// keyboard, "Rel. to:", "Depends on freq.", the sound length, and the
// voices chart.
#pragma once

#include <string>

#include "platform/pointer.h"

// A frequency as the note readout writes it: " 261.63 Hz", "  98.00 Hz".
std::string FrequencyReadoutText(double hz);
// "(CutOff = 32)", "(CutOff =  9)" or "(CutOff > 64)" for the note.
std::string CutOffText(double sampleRate, double noteFrequency);
// The "Rel. to:" note: " 261.63 Hz C-4 co.=64".
std::string RelativeToText();
// The sound length in seconds: " 6.25 s".
std::string SoundLengthText(int soundLength);

// The note, its frequency and cut-off, framed in red when several keys are
// selected.
void DrawNoteReadout(bool severalKeys);
void DrawDependsOnFreqLabel();
void DrawConstDurationLabel();
void DrawRelativeToReadout();

void DrawSoundLengthPanel();
// The sound-length slider; true when it changed.
bool SoundLengthControl(const PointerState& p);

// Every voice's detune and volume mark.
void DrawVoicesChart();
