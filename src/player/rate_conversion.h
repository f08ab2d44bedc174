// Converting a key's samples from the rate it was rendered at to the output
// rate, with libsamplerate's sinc converter (medium quality).
#pragma once

#include <cstdint>
#include <vector>

// The samples at rate `to`; empty when `in` is, or when the conversion cannot
// be done (libsamplerate missing or failing; said once on stderr).
std::vector<std::int16_t> ConvertRate(const std::vector<std::int16_t>& in, double from, double to);
