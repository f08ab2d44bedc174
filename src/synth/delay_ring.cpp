/*
 * Sizes the ring in whole samples: 88200 Hz needs 6792 + 2 = 6794, so 9943 wins.
 */
#include "synth/delay_ring.h"

#include <cmath>

int DelayRing::LengthForRate(double rate) {
    const int needed = static_cast<int>(std::ceil(0.077 * rate)) + 2;
    return std::max(9943, needed);
}
