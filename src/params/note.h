// Note numbering: semitones counted from A-0 (27.5 Hz, note 0).
#pragma once

#include <string>

// Frequency of note n in Hz, in steps of 0.01 Hz, from a fixed table of the
// octave that starts at 440 Hz.
double NoteToFrequency(int n);

// A frequency rounded to 0.01 Hz (x 100 rounded half to even, / 100), the
// steps in which note and voice frequencies are given.
double RoundToHundredths(double hz);

// Two-character name of note n ("C-", "Bb" or "A#", ...) by the flats flag.
std::string NoteName(int n, bool useFlats);
// Name followed by the octave digit (n + 9) div 12, as in "C-4".
std::string NoteText(int n, bool useFlats);

// The frequency of the current note; recomputed after every load, clear and
// change of the note.
extern double gNoteFrequency;
void UpdateNoteFrequency();  // gNoteFrequency := NoteToFrequency(gParams.Note)
