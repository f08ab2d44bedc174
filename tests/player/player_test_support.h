// Helpers of the player's tests: example instruments as states, the render
// of one key, and running a player for a number of frames.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "player/instrument_state.h"
#include "player/key_render.h"
#include "player/player.h"

inline InstrumentParams ExampleParams(const std::string& name) {
    InstrumentParams p = DefaultParams();
    const std::string path = std::string(KAVRILON_SOURCE_DIR) + "/examples/" + name + ".kvx";
    EXPECT_TRUE(ReadParamImage(path, p)) << path;
    return p;
}

inline InstrumentStatePtr ExampleState(const std::string& name) {
    return MakeInstrumentState(ExampleParams(name), Settings{});
}

// The samples of a key of the state at the output rate, as the player renders them.
inline std::vector<std::int16_t> KeySamples(const InstrumentStatePtr& state, int key, double rate) {
    const std::atomic<bool> never{false};
    return RenderKey(*state, key, rate, never)->samples;
}

// The largest difference of neighbouring samples, in output units (1 = full scale).
inline float LargestStep(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float step = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, s.size()); ++i) {
        step = std::max(step, std::fabs(static_cast<float>(s[i] - s[i - 1])) / 32768.0f);
    }
    return step;
}

inline float LargestStep(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float step = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, s.size()); ++i) {
        step = std::max(step, std::fabs(s[i] - s[i - 1]));
    }
    return step;
}

// Appends `frames` frames of the player's output to `out`, in calls of `block` frames.
inline void Play(Player& player, std::vector<float>& out, std::size_t frames, std::size_t block = 256) {
    const std::size_t start = out.size();
    out.resize(start + frames);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(block, frames - done);
        player.Process(out.data() + start + done, n);
        done += n;
    }
}

inline PlayerConfig TestConfig(double rate = 44100) {
    PlayerConfig c;
    c.sampleRate = rate;
    c.threads = 2;
    return c;
}
