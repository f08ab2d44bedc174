#include "synth/build_instrument.h"

#include <cstdio>

#include "params/instrument_params.h"
#include "params/settings.h"
#include "platform/files.h"
#include "synth/instrument_render.h"
#include "synth/post_processing.h"

namespace {

bool AnyFrequencyModulation(const InstrumentParams& p) {
    for (int v = 1; v <= VoiceLimit(p); ++v) {
        if (p.TransformType[v - 1] == 1) return true;
    }
    return false;
}

void PostProcess(SampleData& samples, std::int64_t peak, const InstrumentParams& p) {
    if (peak > 16) Normalise(samples, NormalisationGain(peak));
    if (AnyFrequencyModulation(p)) RemoveDc(samples);
}

std::vector<std::uint8_t> FileBytes(const SampleData& samples, bool wav, double rate0) {
    std::vector<std::uint8_t> data = SampleBytes(samples);
    if (!wav) return data;
    const std::uint64_t size = data.size();
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu - 36u));
    std::vector<std::uint8_t> file = WavHeader(length, static_cast<std::uint32_t>(rate0));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Checks that the output can be created, as the build does before rendering.
// Creates an empty file when there was none; `created` tells whether it did.
bool ProbeOutput(const std::string& path, bool& created) {
    created = !FileExists(path);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace

BuildResult BuildInstrument(const InstrumentParams& params, const BuildSettings& settings,
                            const std::string& name, int sample, BuildProgress& progress) {
    BuildResult result;
    const std::string path = NormalizeSeparators(name);
    bool created = false;
    if (path.empty() || !ProbeOutput(path, created)) {
        result.error = true;
        result.message = "cannot create the sample file \"" + name + "\"";
        return result;
    }
    progress.Begin(name, sample, InstrumentNameText(params));
    RawRender raw = RenderInstrument(params, settings, progress);
    result.blocks = raw.blocks;
    result.blocksRendered = raw.blocksRendered;
    result.cancelled = raw.cancelled;
    result.peak = static_cast<int>(raw.peak);
    result.samples = static_cast<long>(raw.samples.size());

    PostProcess(raw.samples, raw.peak, params);
    const double rate0 = SampleRateForIndex(settings.SampleRateIndex);
    const std::vector<std::uint8_t> bytes = FileBytes(raw.samples, settings.WavOutput, rate0);
    if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
        if (created) RemoveFile(path);
        result.error = true;
        result.message = "cannot write the sample file \"" + name + "\"";
    }
    return result;
}
