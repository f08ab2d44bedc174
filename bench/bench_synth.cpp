// Real-time factor of the engine: seconds of sound rendered per second of
// rendering on one core ("realtime_x"), tables, blocks and normalisation
// included, the file write not. TableVoiceBlockAtSteps times one table
// voice's block in the kernels at low and high pitches (from the table, and
// from its wrapped copy as the renderer reads it); the ManyCores cases
// render the heaviest instrument on 1..8 threads (run them unpinned).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/settings.h"
#include "synth/instrument_render.h"
#include "synth/post_processing.h"
#include "synth/render_kernels.h"

namespace {

void AllVoices(InstrumentParams& p) {
    p.VoiceCount = 32;
    p.HarmonicCount = 64;
    for (int v = 0; v < 32; ++v) {
        for (int k = 0; k < 64; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(255 - 3 * k);
        p.VoiceDetune[v] = static_cast<std::int16_t>(v * 700 - 11000);
    }
}

InstrumentParams TableVoicesWithModulations() {
    InstrumentParams p = DefaultParams();
    AllVoices(p);
    for (int v = 0; v < 32; ++v) {
        p.VoiceTremolo[v][1] = 120;
        p.VoiceDecay[v] = 8000;
        p.VoiceAttack[v] = 4000;
        p.VoiceVibrato[v][1] = 90;
        p.VoiceGlissando[v][0] = 40;
    }
    return p;
}

InstrumentParams FilteredVoices() {
    InstrumentParams p = DefaultParams();
    AllVoices(p);
    for (int v = 0; v < 32; ++v) {
        p.VoiceFilter[v][0] = 1;
        p.VoiceFilter[v][1] = 255;  // the low pass open over all 64 harmonics
        p.VoiceFilter[v][2] = 255;
    }
    return p;
}

// The same voices with a low pass that opens along the filter curve over the
// first 5 s: new amplitudes every block, so every harmonic is summed anew.
InstrumentParams FilteredVoicesMoving() {
    InstrumentParams p = FilteredVoices();
    for (int v = 0; v < 32; ++v) {
        p.VoiceFilter[v][1] = 0;
        p.VoiceFilter[v][3] = 255;
    }
    return p;
}

InstrumentParams ChorusSmoothingBandWidth() {
    InstrumentParams p = DefaultParams();
    for (int v = 0; v < 4; ++v) {
        for (int k = 0; k < 16; ++k) p.Harmonics[v][k] = static_cast<std::uint8_t>(200 - 10 * k);
        p.VoiceDetune[v] = static_cast<std::int16_t>(v * 4000);
    }
    p.FlangerParams[0] = 1;
    p.FlangerParams[180] = 1;
    for (int i = 1; i <= 8; ++i) p.FlangerParams[2 + i] = static_cast<std::uint8_t>(20 + 10 * i);
    p.SmoothingParams[0] = 1;
    p.SmoothingParams[2] = 0;
    p.SmoothingParams[10] = 120;
    p.BandWidthParams[0] = 1;
    p.BandWidthParams[6] = 200;
    return p;
}

void RenderCase(benchmark::State& state, const InstrumentParams& p, int rateIndex, bool quality, int threads = 1) {
    BuildSettings s;
    s.Threads = threads;
    s.SampleRateIndex = rateIndex;
    s.HighQuality = quality;
    s.NoteFrequency = NoteToFrequency(p.Note);
    const double rate0 = SampleRateForIndex(rateIndex);
    double seconds = 0;
    for (auto _ : state) {
        BuildProgress quiet;
        RawRender raw = RenderInstrument(p, s, quiet);
        if (raw.peak > 16) Normalise(raw.samples, NormalisationGain(raw.peak));
        benchmark::DoNotOptimize(raw.samples.data());
        seconds += static_cast<double>(raw.samples.size()) / rate0;
    }
    state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

void BM_ClearedInstrument44100(benchmark::State& state) { RenderCase(state, DefaultParams(), 5, false); }
void BM_TableVoices32x64Modulated(benchmark::State& state) {
    RenderCase(state, TableVoicesWithModulations(), 5, false);
}
void BM_FilteredVoices32x64(benchmark::State& state) { RenderCase(state, FilteredVoices(), 5, false); }
void BM_FilteredVoices32x64Moving(benchmark::State& state) { RenderCase(state, FilteredVoicesMoving(), 5, false); }
void BM_HighQuality96000ChorusSmoothingBandWidth(benchmark::State& state) {
    RenderCase(state, ChorusSmoothingBandWidth(), 10, true);
}
// One table voice's block (with an envelope ramp) through the active kernels
// at state.range(0) table steps per sample: low notes take few, high ones many.
void BM_TableVoiceBlockAtSteps(benchmark::State& state) {
    const RenderKernels& kernels = ActiveKernels();
    std::array<std::int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 100 - 12800);
    alignas(64) std::array<std::int32_t, 256> mix{};
    const auto increment = static_cast<std::uint32_t>(state.range(0) * 65536 + 12345);
    std::uint32_t phase = 0;
    for (auto _ : state) {
        kernels.plainVoice(table.data(), phase, increment, true, 30000, 40000, mix.data());
        phase += 256 * increment;
        benchmark::DoNotOptimize(mix.data());
    }
}

// The same from the table's wrapped copy, as the renderer reads a voice's table.
void BM_TableVoiceWrappedBlockAtSteps(benchmark::State& state) {
    const RenderKernels& kernels = ActiveKernels();
    std::array<std::int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 100 - 12800);
    const WrappedTable wrapped = WrapTable(table.data());
    BlockGains gains;
    RampGains(30000, 40000, gains);
    alignas(64) std::array<std::int32_t, 256> mix{};
    const auto increment = static_cast<std::uint32_t>(state.range(0) * 65536 + 12345);
    std::uint32_t phase = 0;
    for (auto _ : state) {
        kernels.plainVoiceWrapped(wrapped.data(), phase, increment, true, 30000, 40000, gains.data(), mix.data());
        phase += 256 * increment;
        benchmark::DoNotOptimize(mix.data());
    }
}

void BM_ManyCoresFilteredVoices32x64Moving(benchmark::State& state) {
    RenderCase(state, FilteredVoicesMoving(), 5, false, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_ClearedInstrument44100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableVoices32x64Modulated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilteredVoices32x64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilteredVoices32x64Moving)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighQuality96000ChorusSmoothingBandWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableVoiceBlockAtSteps)->Arg(1)->Arg(3)->Arg(10)->Arg(60);
BENCHMARK(BM_TableVoiceWrappedBlockAtSteps)->Arg(1)->Arg(3)->Arg(10)->Arg(60);
BENCHMARK(BM_ManyCoresFilteredVoices32x64Moving)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The type of the build measured, shown beside the benchmark library's own.
int main(int argc, char** argv) {
#ifdef NDEBUG
    benchmark::AddCustomContext("kavrilon_build", "release (NDEBUG, -O3)");
#else
    benchmark::AddCustomContext("kavrilon_build", "debug");
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
