#include "synth/build_instrument.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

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

constexpr std::size_t kOutputBufferBytes = 10000;  // the block loop's output buffer (an even size)
constexpr std::size_t kPassChunk = 32000;          // samples a post-processing pass reads at once
constexpr std::size_t kWavHeaderBytes = 44;

// Writes the block loop's samples to the file through the output buffer.
class FileSink : public SampleSink {
public:
    explicit FileSink(ReplacingFile& file) : file_(file) { buffer_.reserve(kOutputBufferBytes); }

    bool Write(const std::int16_t* samples, std::size_t count) override {
        // As many samples at a time as the buffer has room for (it is flushed
        // when full, and holds a whole number of samples).
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(count - done, (kOutputBufferBytes - buffer_.size()) / 2);
            const std::size_t at = buffer_.size();
            buffer_.resize(at + 2 * n);
            WriteSampleBytes(std::span<const std::int16_t>(samples + done, n), buffer_.data() + at);
            done += n;
            if (buffer_.size() == kOutputBufferBytes && !Flush()) return false;
        }
        written_ += count;
        return true;
    }

    bool Flush() {
        const bool ok = file_.Append(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    std::uint64_t Samples() const { return written_; }

private:
    ReplacingFile& file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
};

// Runs a pass over `count` samples stored from `offset` on, a chunk at a time,
// writing each chunk back in place.
template <typename Pass>
bool EachChunk(ReplacingFile& file, std::uint64_t offset, std::uint64_t count, Pass pass) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int16_t> chunk;
    for (std::uint64_t done = 0; done < count;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPassChunk, count - done));
        bytes.resize(2 * n);
        chunk.resize(n);
        const std::uint64_t at = offset + 2 * done;
        if (!file.ReadAt(at, bytes.data(), bytes.size())) return false;
        SamplesFromBytes(bytes.data(), chunk);
        pass(std::span<std::int16_t>(chunk));
        bytes = SampleBytes(chunk);
        if (!file.WriteAt(at, bytes.data(), bytes.size())) return false;
        done += n;
    }
    return true;
}

bool NormalisePass(ReplacingFile& file, std::uint64_t offset, std::uint64_t count, std::int64_t gain) {
    return EachChunk(file, offset, count, [gain](std::span<std::int16_t> s) { Normalise(s, gain); });
}

// Normalisation, then the DC filter (with its own normalisation) when a voice
// is frequency-modulated.
bool PostProcess(ReplacingFile& file, std::uint64_t offset, std::uint64_t count, std::int64_t peak,
                 const InstrumentParams& p) {
    if (peak > 16 && !NormalisePass(file, offset, count, NormalisationGain(peak))) return false;
    if (!AnyFrequencyModulation(p)) return true;
    DcFilter filter;
    if (!EachChunk(file, offset, count, [&filter](std::span<std::int16_t> s) { filter.Apply(s); })) {
        return false;
    }
    return filter.Peak() == 0 || NormalisePass(file, offset, count, NormalisationGain(filter.Peak()));
}

bool WriteWavHeader(ReplacingFile& file, std::uint64_t samples, double rate0) {
    const std::vector<std::uint8_t> header =
        WavHeader(static_cast<std::uint32_t>(2 * samples), static_cast<std::uint32_t>(rate0));
    return file.WriteAt(0, header.data(), header.size());
}

// The most sample bytes a WAV header can describe: its RIFF size, 36 + L, is 32 bits.
constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// Why the build cannot start, or "".
std::string RefusalBeforeStart(const InstrumentParams& params, const BuildSettings& settings,
                               const std::string& path) {
    if (path.empty()) return "the output name is empty";
    if (!settings.WavOutput) return "";
    const auto bytes = static_cast<std::uint64_t>(OutputSampleCount(params, settings)) * 2;
    if (bytes <= kMaxWavDataBytes) return "";
    return "the sound would need " + std::to_string(bytes) +
           " bytes of samples, more than the 4 GiB a WAV header can describe; choose the .SMP output "
           "(setup screen), which has no such limit";
}

// What a render tells of itself, into the build's result.
void TakeSummary(const RenderSummary& raw, long samples, BuildResult& result) {
    result.blocks = raw.blocks;
    result.blocksRendered = raw.blocksRendered;
    result.cancelled = raw.cancelled;
    result.peak = static_cast<int>(raw.peak);
    result.samples = samples;
}

// Normalisation and the DC filter of a sound held in memory, as the passes
// over the file do them.
void PostProcessInMemory(SampleData& samples, std::int64_t peak, const InstrumentParams& p) {
    if (peak > 16) Normalise(samples, NormalisationGain(peak));
    if (AnyFrequencyModulation(p)) RemoveDc(samples);
}

// A sound no longer than a pass chunk is rendered into memory, post-processed
// there and written with its header in one write: the same bytes, with less
// of the file system's work than a file written in pieces and read back.
bool WriteShortSound(ReplacingFile& file, const InstrumentParams& params, const BuildSettings& settings,
                     BuildProgress& progress, BuildResult& result) {
    RawRender raw = RenderInstrument(params, settings, progress);
    PostProcessInMemory(raw.samples, raw.peak, params);
    std::vector<std::uint8_t> bytes;
    if (settings.WavOutput) {
        const double rate0 = SampleRateForIndex(settings.SampleRateIndex);
        bytes = WavHeader(static_cast<std::uint32_t>(2 * raw.samples.size()), static_cast<std::uint32_t>(rate0));
    }
    const std::size_t header = bytes.size();
    bytes.resize(header + 2 * raw.samples.size());
    WriteSampleBytes(raw.samples, bytes.data() + header);
    TakeSummary(raw, static_cast<long>(raw.samples.size()), result);
    return file.WriteAt(0, bytes.data(), bytes.size());
}

// Any other sound is written to the file block by block as it renders,
// then post-processed in passes over the file and given its header.
bool WriteSoundInPasses(ReplacingFile& file, const InstrumentParams& params, const BuildSettings& settings,
                        BuildProgress& progress, BuildResult& result) {
    const std::uint64_t offset = settings.WavOutput ? kWavHeaderBytes : 0;
    const std::vector<std::uint8_t> headerRoom(offset, 0);
    bool ok = file.Append(headerRoom.data(), headerRoom.size());

    FileSink sink(file);
    const RenderSummary raw = RenderInstrumentInto(params, settings, progress, sink);
    ok = ok && !raw.writeFailed && sink.Flush();
    TakeSummary(raw, static_cast<long>(sink.Samples()), result);

    const double rate0 = SampleRateForIndex(settings.SampleRateIndex);
    ok = ok && PostProcess(file, offset, sink.Samples(), raw.peak, params);
    if (ok && settings.WavOutput) ok = WriteWavHeader(file, sink.Samples(), rate0);
    return ok;
}

BuildResult Failure(BuildResult result, const std::string& message) {
    result.error = true;
    result.message = message;
    return result;
}

}  // namespace

BuildResult BuildInstrument(const InstrumentParams& params, const BuildSettings& settings,
                            const std::string& name, int sample, BuildProgress& progress) {
    BuildResult result;
    const std::string path = NormalizeSeparators(name);
    const std::string refusal = RefusalBeforeStart(params, settings, path);
    if (!refusal.empty()) return Failure(result, "cannot render into \"" + name + "\": " + refusal);
    // Nothing is made under the final name until the build has succeeded: the
    // samples go to a temporary file beside the output, which replaces it only
    // once every pass has succeeded (memory use stays small however long the
    // sound is). Temporary files that killed builds left there are cleared first.
    ReplacingFile::RemoveStale(DirectoryPart(path));
    ReplacingFile file;
    if (!file.Open(path)) {
        return Failure(result, "cannot create the sample file \"" + name + "\": " + LastFileError());
    }
    progress.Begin(name, sample, InstrumentNameText(params));
    const bool shortSound = OutputSampleCount(params, settings) <= static_cast<std::int64_t>(kPassChunk);
    const bool ok = shortSound ? WriteShortSound(file, params, settings, progress, result)
                               : WriteSoundInPasses(file, params, settings, progress, result);
    if (!ok || !file.Commit()) {
        const std::string reason = LastFileError();
        file.Abandon();
        return Failure(result, "cannot write the sample file \"" + name + "\": " + reason);
    }
    return result;
}

MemoryBuild BuildInstrumentInMemory(const InstrumentParams& params, const BuildSettings& settings,
                                    BuildProgress& progress) {
    MemoryBuild build;
    progress.Begin("", 1, InstrumentNameText(params));
    RawRender raw = RenderInstrument(params, settings, progress);
    TakeSummary(raw, static_cast<long>(raw.samples.size()), build.result);
    build.samples = std::move(raw.samples);
    PostProcessInMemory(build.samples, raw.peak, params);
    return build;
}
