/*
 * Turns one key of a state into samples at the player's output rate. It picks the nearest table
 * rate, builds the instrument in memory with the key's note and frequency, and converts the result
 * only where the two rates differ. An atomic flag set by another thread abandons the work.
 */
#include "player/key_render.h"

#include <cmath>
#include <vector>

#include "params/note.h"
#include "params/settings.h"
#include "player/rate_conversion.h"
#include "synth/build_instrument.h"

namespace {

class CancelFlag : public BuildProgress {
public:
    explicit CancelFlag(const std::atomic<bool>& cancel) : cancel_(cancel) {}
    bool CancelRequested() override { return cancel_.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& cancel_;
};

}  // namespace

int RenderRateIndex(double outputRate) {
    int best = 1;
    for (int i = 1; i <= static_cast<int>(kSampleRateTable.size()); ++i) {
        // The strict comparison keeps the lower index when two table rates are equally near.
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
    // The flag can be set after the build last polled it, so a second read here avoids a useless
    // conversion.
    if (build.result.cancelled || cancel.load(std::memory_order_relaxed)) return nullptr;
    auto buffer = std::make_unique<KeyBuffer>();
    const double renderRate = SampleRateForIndex(rateIndex);
    // ConvertRate returns an empty vector when it fails, so the key then has a buffer without
    // samples rather than none.
    buffer->samples = renderRate == outputRate ? std::move(build.samples) : ConvertRate(build.samples, renderRate, outputRate);
    return buffer;
}
