// How a note's velocity scales its level: gain = (velocity / 127)^2, so
// velocity 127 plays the rendered samples exactly (gain 1), 64 about -12 dB,
// 32 about -24 dB, 1 about -84 dB. Velocities above 127 count as 127; 0 and
// below is silence (a note-on of velocity 0 is a note-off before it gets here).
#pragma once

#include <algorithm>

constexpr float VelocityGain(int velocity) {
    const float v = static_cast<float>(std::clamp(velocity, 0, 127)) / 127.0f;
    return v * v;
}
