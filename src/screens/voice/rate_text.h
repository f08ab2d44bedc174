// Rates in hertz as the modulation panels write them.
#pragma once

#include <string>

// The integer part and the hundredths of a rate, the hundredths rounded
// (a rounding up to 100 carries into the integer part).
struct RateDigits {
    int whole = 0;
    int hundredths = 0;
};
RateDigits SplitRate(double hz);

// "I.hh" with the hundredths always in two digits.
std::string RateText(double hz);

// " I.hh" with the integer part and the hundredths both truncated, a blank in
// front below 10 (the flanger's delays and rates).
std::string TruncatedRateText(double value);
