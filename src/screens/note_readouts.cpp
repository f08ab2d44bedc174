/*
 * Builds the display texts for a note's frequency and harmonic limit, padding small numbers with a
 * blank so that the digits stay aligned.
 */
#include "screens/note_readouts.h"

#include "screens/voice/rate_text.h"

std::string NoteFrequencyText(double hz) {
    std::string text = hz < 100 ? "  " : " ";
    text += RateText(hz);
    return text;
}

std::string CutOffText(int nyquistHarmonic) {
    if (nyquistHarmonic > 64) return "(CutOff > 64)";
    std::string text = nyquistHarmonic < 10 ? "(CutOff =  " : "(CutOff = ";
    text += std::to_string(nyquistHarmonic);
    text += ')';
    return text;
}
