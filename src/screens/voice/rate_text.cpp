/*
 * Splits a rate into whole and hundredths and writes it as text, rounded with a carry in one form
 * and truncated in the other.
 */
#include "screens/voice/rate_text.h"

#include <cmath>

#include "synth/rounding.h"

RateDigits SplitRate(double hz) {
    RateDigits d;
    d.whole = static_cast<int>(std::trunc(hz));
    d.hundredths = RoundToInt((hz - d.whole) * 100);
    // For 2.999 the hundredths round to 100, so the result becomes 3.00 instead of 2.100.
    if (d.hundredths == 100) {
        d.hundredths = 0;
        ++d.whole;
    }
    return d;
}

std::string RateText(double hz) {
    const RateDigits d = SplitRate(hz);
    return std::to_string(d.whole) + (d.hundredths < 10 ? ".0" : ".") + std::to_string(d.hundredths);
}

std::string TruncatedRateText(double value) {
    const int whole = static_cast<int>(value);
    const int hundredths = static_cast<int>((value - whole) * 100.0);
    std::string text = whole < 10 ? " " : "";
    text += std::to_string(whole);
    text += hundredths < 10 ? ".0" : ".";
    text += std::to_string(hundredths);
    return text;
}
