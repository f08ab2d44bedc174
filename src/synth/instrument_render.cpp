#include "synth/instrument_render.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "synth/block_renderer.h"
#include "synth/build_state.h"
#include "synth/modulations.h"
#include "synth/rounding.h"
#include "synth/voice_tables.h"
#include "synth/voice_threads.h"

namespace {

// The rate, frequencies and counts a build runs with.
BuildConstants MakeConstants(const InstrumentParams& p, const BuildSettings& settings) {
    BuildConstants c;
    c.params = &p;
    c.voiceCount = VoiceLimit(p);
    c.harmonicCount = SoundingHarmonicCount(p);
    c.rate0 = SampleRateForIndex(settings.SampleRateIndex);
    c.rate = settings.HighQuality ? 2.0 * c.rate0 : c.rate0;
    c.noteFrequency = settings.NoteFrequency;
    c.frequency = c.noteFrequency;
    c.relRatio = 1.0;
    if (p.RelativeTo[RelativeToBytes::kOn] != 0) {
        const int note = p.Note;
        int n = p.RelativeTo[RelativeToBytes::kNote];
        while (note < n) n -= 12;
        if (n < 0) n = note;
        c.frequency = NoteToFrequency(n);
        c.relRatio = c.frequency / c.noteFrequency;
    }
    return c;
}

std::int64_t BlockCount(const InstrumentParams& p, const BuildConstants& c, bool constDuration) {
    double n = p.SoundLength / 65536.0 * 25.0 * c.rate / 256.0;
    if (constDuration) n = n / c.relRatio;
    const std::int64_t blocks = RoundToInt64(n);
    return blocks < 0 ? 0 : blocks;
}

// Every filter shape but 0 makes a filtered voice; one outside 1..8 filters
// nothing (its gain is 1 for every harmonic) but sounds through the same path.
bool Filtered(const InstrumentParams& p, int v) { return p.VoiceFilter[v - 1][FilterBytes::kShape] != 0; }

void CopyWorkingAmplitudes(SynthBuild& b) {
    for (int v = 1; v <= b.k.voiceCount; ++v) {
        for (int k = 1; k <= b.k.harmonicCount; ++k) {
            b.amplitudes[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(k - 1)] =
                b.p.Harmonics[v - 1][k - 1];
        }
    }
}

// The tables of voice v; a table whose inputs equal those of an earlier
// voice's is that voice's table, copied.
void BuildOrCopyTables(SynthBuild& b, const TableInputs& in, int v) {
    VoiceState& voice = b.Voice(v);
    const bool modulated = b.p.TransformType[v - 1] != 0;
    bool carrierDone = false;
    bool modulatorDone = !modulated;
    for (int u = 1; u < v && !(carrierDone && modulatorDone); ++u) {
        const VoiceState& earlier = b.Voice(u);
        if (!earlier.tableBuilt) continue;
        if (!carrierDone && SameCarrierInputs(in, u, v)) {
            voice.carrier = earlier.carrier;
            voice.wrapped = earlier.wrapped;  // one copy for the kernels to read
            carrierDone = true;
        }
        if (!modulatorDone && b.p.TransformType[u - 1] != 0 && SameModulatorInputs(in, u, v)) {
            voice.modulator = earlier.modulator;
            modulatorDone = true;
        }
    }
    if (!carrierDone) {
        voice.carrier = BuildCarrierTable(in, v);
        voice.wrappedCarrier = WrapTable(voice.carrier.data());
        voice.wrapped = voice.wrappedCarrier.data();
    }
    if (!modulatorDone) voice.modulator = BuildModulatorTable(in, v);
}

void BuildTables(SynthBuild& b, BuildProgress& progress) {
    const InstrumentParams& p = b.p;
    TableInputs in;
    in.params = &p;
    in.amplitudes = &b.amplitudes;
    in.harmonicCount = b.k.harmonicCount;
    in.configuredRate = b.k.rate0;
    in.frequency = b.k.frequency;
    in.noteFrequency = b.k.noteFrequency;
    WaveColumns columns;
    in.columns = &columns;
    int sounding = 0;
    for (int v = 1; v <= b.k.voiceCount; ++v) {
        if (!VoiceHasHarmonics(p, v)) continue;
        VoiceState& voice = b.Voice(v);
        const int i = v - 1;
        if (Filtered(p, v)) {
            voice.additive = true;
        } else {
            progress.TableVoice(v);
            BuildOrCopyTables(b, in, v);
            voice.tableBuilt = true;
            progress.TableVoiceDone(v);
        }
        voice.sounding = true;
        voice.envelopeOn = p.VoiceTremolo[i][TremoloBytes::kDepth] != 0 || p.VoiceDecay[i] != 0 || p.VoiceAttack[i] != 0;
        voice.doubleAttackOn = p.VoiceAttackDepth[i] != 0;
        if (voice.doubleAttackOn) b.anyDoubleAttack = true;
        ++sounding;
    }
    b.voiceDivisor = sounding == 0 ? 1 : sounding;
}

// Writes block n's output samples to `sink` (the fade-in on the first block,
// the quality decimator), keeping the peak; false when the write failed.
bool WriteBlock(SynthBuild& b, std::int64_t n, bool quality, SampleSink& sink, RenderSummary& summary) {
    const bool first = n == 1;
    std::int64_t& peak = summary.peak;
    std::array<std::int16_t, kBlockSize> out{};
    const auto& y = b.output;
    if (!quality) {
        OutputSamples16(y, first, out.data(), peak);
    } else {
        std::array<double, kBlockSize / 2> decimated;
        b.decimator.StepPairs(y.data(), decimated.data(), kBlockSize / 2);
        for (int i = 0; i < kBlockSize / 2; ++i) {
            const std::int64_t a = y[static_cast<std::size_t>(2 * i)];
            const std::int64_t c = y[static_cast<std::size_t>(2 * i + 1)];
            double z = decimated[static_cast<std::size_t>(i)];
            z = std::clamp(z, -32768.0, 32767.0);
            const double written = first && i < 48 ? z * i / 48.0 : z;
            out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(ClampSample(RoundToInt(written)));
            peak = std::max<std::int64_t>(peak, std::llabs(a + c) / 2);
        }
    }
    return sink.Write(out.data(), quality ? kBlockSize / 2 : kBlockSize);
}

// The global effects' curves at the block's start and end.
void GlobalBlockSetup(SynthBuild& b, double tb, double tb1) {
    b.smoothing.BlockSetup(tb, tb1);
    b.envelopeDelay.BlockSetup(tb);
    b.flanger.BlockSetup(tb, false);
    b.flanger.BlockSetup(tb1, true);
}

// Reports block n of `blocks`; true when the build is to end (cancelled).
bool ReportBlock(std::int64_t n, std::int64_t blocks, BuildProgress& progress, int& lastMark, RenderSummary& summary) {
    progress.Block(static_cast<long>(n), static_cast<long>(blocks));
    const int mark = 2 * RoundToInt(static_cast<double>(n) / static_cast<double>(blocks) * 100.0);
    if (mark != lastMark) {
        progress.ProgressMark(mark);
        lastMark = mark;
    }
    if (progress.CancelRequested()) {
        summary.cancelled = true;
        return true;
    }
    return false;
}

// Renders the blocks into `sink`, counting them in `summary`.
void RenderBlocks(SynthBuild& b, std::int64_t blocks, bool quality, SampleSink& sink,
                  BuildProgress& progress, RenderSummary& summary) {
    int lastMark = -1;
    for (std::int64_t n = 1; n <= blocks; ++n) {
        const double tb = BlockTime(b, n);
        const double tb1 = BlockTime(b, n + 1);
        GlobalBlockSetup(b, tb, tb1);
        UpdateFilters(b, tb, false);
        UpdateFilters(b, tb1, true);
        for (int v = 1; v <= b.k.voiceCount; ++v) {
            if (b.p.TransformType[v - 1] == 0) continue;
            VoiceState& voice = b.Voice(v);
            voice.depth0 = voice.depth1;
            voice.depth1 = TransformDepth(b, v, tb);
        }
        RenderBlock(b, n == 1);
        if (!WriteBlock(b, n, quality, sink, summary)) {
            summary.writeFailed = true;
            break;
        }
        ++summary.blocksRendered;
        UpdateFrequencies(b, tb);
        UpdateEnvelopes(b, tb, false);
        UpdateEnvelopes(b, tb1, true);
        if (ReportBlock(n, blocks, progress, lastMark, summary)) break;
    }
}

// The same with the voices' parts on other threads: this thread runs the
// global chain on their sums (and renders parts too while it waits).
void RenderBlocksThreaded(SynthBuild& b, std::vector<VoiceSpan> parts, std::int64_t blocks,
                          const BuildSettings& settings, SampleSink& sink, BuildProgress& progress,
                          RenderSummary& summary) {
    VoiceThreads threads(b, std::move(parts), blocks, settings);
    int lastMark = -1;
    for (std::int64_t n = 1; n <= blocks; ++n) {
        const double tb = BlockTime(b, n);
        const double tb1 = BlockTime(b, n + 1);
        GlobalBlockSetup(b, tb, tb1);
        FinishBlock(b, threads.Sums(n), n == 1);
        if (!WriteBlock(b, n, settings.HighQuality, sink, summary)) {
            summary.writeFailed = true;
            break;
        }
        ++summary.blocksRendered;
        UpdateGlobalEnvelope(b, tb, false);
        UpdateGlobalEnvelope(b, tb1, true);
        if (ReportBlock(n, blocks, progress, lastMark, summary)) break;
    }
}

// The parts a build's voices are split into: one per thread it may run. A
// sound of fewer than 32 blocks stays on one thread, where starting threads
// would cost more than it gains.
int VoiceParts(const BuildSettings& settings, std::int64_t blocks) {
    return static_cast<int>(std::min<std::int64_t>(settings.Threads, std::max<std::int64_t>(1, blocks / 16)));
}

// Collects the samples in memory.
class VectorSink : public SampleSink {
public:
    explicit VectorSink(SampleData& samples) : samples_(samples) {}
    void Expect(std::uint64_t samples) override {
        // Room for up to about a minute of sound at once; a longer one grows.
        samples_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(samples, std::uint64_t{1} << 23)));
    }
    bool Write(const std::int16_t* samples, std::size_t count) override {
        samples_.insert(samples_.end(), samples, samples + count);
        return true;
    }

private:
    SampleData& samples_;
};

// The harmonics of voice v that sound, of the first harmonicCount.
int SoundingHarmonicsOf(const InstrumentParams& params, int v, int harmonicCount) {
    int harmonics = 0;
    for (int k = 0; k < harmonicCount; ++k) harmonics += params.Harmonics[v - 1][k] != 0;
    return harmonics;
}

}  // namespace

RenderSummary RenderInstrumentInto(const InstrumentParams& params, const BuildSettings& settings,
                                   BuildProgress& progress, SampleSink& sink) {
    RenderSummary summary;
    const BuildConstants constants = MakeConstants(params, settings);
    const std::int64_t blocks = BlockCount(params, constants, settings.ConstDuration);
    summary.blocks = static_cast<long>(blocks);

    auto build = std::make_unique<SynthBuild>(constants);
    SynthBuild& b = *build;
    b.globalEnvelopeOn =
        params.GlobalDecay != 0 || params.GlobalAttack != 0 || params.GlobalTremolo[TremoloBytes::kDepth] != 0;
    FillSineTable(b);
    CopyWorkingAmplitudes(b);

    BuildTables(b, progress);
    UpdateFrequencies(b, 0.0);
    UpdateEnvelopes(b, 0.0, false);
    UpdateEnvelopes(b, 256.0 / constants.rate * constants.relRatio, true);
    progress.TablesDone();
    progress.StartBlocks(static_cast<std::int32_t>(constants.rate0),
                         NoteText(params.Note, settings.UseFlats), static_cast<long>(blocks));

    b.smoothing.Reset();
    for (int v = 1; v <= constants.voiceCount; ++v) {
        if (params.TransformType[v - 1] != 0) b.Voice(v).depth1 = TransformDepth(b, v, 0.0);
    }
    b.envelopeDelay.BlockSetup(0.0);

    sink.Expect(static_cast<std::uint64_t>(blocks) * (settings.HighQuality ? kBlockSize / 2 : kBlockSize));
    std::vector<VoiceSpan> parts = SplitVoices(b, VoiceParts(settings, blocks));
    if (parts.empty()) {
        RenderBlocks(b, blocks, settings.HighQuality, sink, progress, summary);
    } else {
        RenderBlocksThreaded(b, std::move(parts), blocks, settings, sink, progress, summary);
    }
    return summary;
}

long BuildBlockCount(const InstrumentParams& params, const BuildSettings& settings) {
    return static_cast<long>(BlockCount(params, MakeConstants(params, settings), settings.ConstDuration));
}

std::int64_t OutputSampleCount(const InstrumentParams& params, const BuildSettings& settings) {
    return std::int64_t{BuildBlockCount(params, settings)} * (settings.HighQuality ? 128 : 256);
}

int WorthwhileVoiceThreads(const InstrumentParams& params) {
    const int voices = VoiceLimit(params);
    const int harmonicCount = SoundingHarmonicCount(params);
    int harmonics = 0;
    for (int v = 1; v <= voices; ++v) {
        if (Filtered(params, v) && VoiceHasHarmonics(params, v)) harmonics += SoundingHarmonicsOf(params, v, harmonicCount);
    }
    // Below three threads' worth the build's own thread, running the global
    // chain and the file write, stays the slowest: a second thread gains nothing.
    return harmonics < 3 * 256 ? 1 : harmonics / 256;
}

double BuildWorkEstimate(const InstrumentParams& params, const BuildSettings& settings) {
    const BuildConstants c = MakeConstants(params, settings);
    // Per block: the global chain and the output, then each sounding voice.
    double perBlock = 4.0;
    if (params.FlangerParams[FlangerBytes::kOn] != 0) perBlock += 2.5;
    if (params.SmoothingParams[SmoothingBytes::kOn] != 0) perBlock += 1.5;
    for (int v = 1; v <= c.voiceCount; ++v) {
        if (!VoiceHasHarmonics(params, v)) continue;
        const int i = v - 1;
        if (Filtered(params, v)) {
            perBlock += 0.1 * SoundingHarmonicsOf(params, v, c.harmonicCount);  // summed harmonic by harmonic
        } else if (params.TransformType[i] != 0) {
            perBlock += 6.0;  // a transform sample by sample
        } else {
            perBlock += 0.4;
        }
        if (params.VoiceAttackDepth[i] != 0) perBlock += 3.0;
    }
    const double blocks = static_cast<double>(BlockCount(params, c, settings.ConstDuration));
    return blocks * perBlock * (settings.HighQuality ? 2.0 : 1.0);
}

RawRender RenderInstrument(const InstrumentParams& params, const BuildSettings& settings,
                           BuildProgress& progress) {
    RawRender raw;
    VectorSink sink(raw.samples);
    static_cast<RenderSummary&>(raw) = RenderInstrumentInto(params, settings, progress, sink);
    return raw;
}
