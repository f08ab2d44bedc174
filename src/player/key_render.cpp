#include "player/key_render.h"

#include <samplerate.h>

#include <cmath>
#include <vector>

#include "params/note.h"
#include "params/settings.h"
#include "synth/build_instrument.h"

namespace {

class CancelFlag : public BuildProgress {
public:
    explicit CancelFlag(const std::atomic<bool>& cancel) : cancel_(cancel) {}
    bool CancelRequested() override { return cancel_.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& cancel_;
};

// Converts 16-bit samples from rate `from` to rate `to` (sinc, medium quality).
std::vector<std::int16_t> Convert(const std::vector<std::int16_t>& in, double from, double to) {
    if (in.empty()) return {};
    std::vector<float> src(in.size());
    src_short_to_float_array(in.data(), src.data(), static_cast<int>(in.size()));
    const double ratio = to / from;
    std::vector<float> dst(static_cast<std::size_t>(std::ceil(static_cast<double>(in.size()) * ratio)) + 1);
    SRC_DATA data{};
    data.data_in = src.data();
    data.data_out = dst.data();
    data.input_frames = static_cast<long>(src.size());
    data.output_frames = static_cast<long>(dst.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) return {};
    std::vector<std::int16_t> out(static_cast<std::size_t>(data.output_frames_gen));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = std::round(dst[i] * 32768.0f);
        out[i] = static_cast<std::int16_t>(x > 32767.0f ? 32767.0f : x < -32768.0f ? -32768.0f : x);
    }
    return out;
}

}  // namespace

int RenderRateIndex(double outputRate) {
    int best = 1;
    for (int i = 1; i <= static_cast<int>(kSampleRateTable.size()); ++i) {
        if (std::abs(SampleRateForIndex(i) - outputRate) < std::abs(SampleRateForIndex(best) - outputRate)) best = i;
    }
    return best;
}

InstrumentParams KeyParams(const InstrumentState& state, int key) {
    InstrumentParams p = state.params;
    p.Note = static_cast<std::uint8_t>(NoteOfKey(key));
    return p;
}

BuildSettings KeyBuildSettings(const InstrumentState& state, int key, int rateIndex) {
    BuildSettings s = state.settings;
    s.SampleRateIndex = rateIndex;
    s.NoteFrequency = NoteToFrequency(NoteOfKey(key));
    return s;
}

std::unique_ptr<KeyBuffer> RenderKey(const InstrumentState& state, int key, double outputRate,
                                     const std::atomic<bool>& cancel) {
    const int rateIndex = RenderRateIndex(outputRate);
    CancelFlag progress(cancel);
    MemoryBuild build = BuildInstrumentInMemory(KeyParams(state, key), KeyBuildSettings(state, key, rateIndex), progress);
    if (build.result.cancelled || cancel.load(std::memory_order_relaxed)) return nullptr;
    auto buffer = std::make_unique<KeyBuffer>();
    const double renderRate = SampleRateForIndex(rateIndex);
    buffer->samples = renderRate == outputRate ? std::move(build.samples) : Convert(build.samples, renderRate, outputRate);
    return buffer;
}
