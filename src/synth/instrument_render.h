// Rendering an instrument into samples, before post-processing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/instrument_params.h"
#include "synth/build_types.h"
#include "synth/post_processing.h"

// Where the block loop writes its output samples, block by block.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    // False when the samples could not be written: the block loop then ends.
    virtual bool Write(const std::int16_t* samples, std::size_t count) = 0;
    // The number of samples the build will write, told before the first Write.
    virtual void Expect(std::uint64_t /*samples*/) {}
};

struct RenderSummary {
    std::int64_t peak = 0;    // P, the largest magnitude rendered
    long blocks = 0;          // N
    long blocksRendered = 0;
    bool cancelled = false;
    bool writeFailed = false;
};

// Tables, blocks and output of one build, written into `sink` (fade-in
// included); reports the table and block progress and polls for cancellation.
RenderSummary RenderInstrumentInto(const InstrumentParams& params, const BuildSettings& settings,
                                   BuildProgress& progress, SampleSink& sink);

// The samples a whole build writes at the output rate: 256 per block, or 128
// with the quality decimator.
std::int64_t OutputSampleCount(const InstrumentParams& params, const BuildSettings& settings);

// N, the number of blocks a build of these arguments renders.
long BuildBlockCount(const InstrumentParams& params, const BuildSettings& settings);

// A rough measure of the time a build of these arguments takes on one
// thread (in about microseconds on a current core): its blocks, each
// weighed by the voices and effects that sound in it. For ordering builds,
// longest first; it decides nothing about the bytes.
double BuildWorkEstimate(const InstrumentParams& params, const BuildSettings& settings);

// The voice threads worth running a build of these parameters on: one for
// about every 256 harmonics of the voices with a filter (rendered harmonic by
// harmonic: four voices of 64), and only one below 768 harmonics. With fewer the build's own thread,
// which also runs the global chain and writes the file, is the one that the
// others wait for. Table voices render so fast that handing their
// blocks from thread to thread costs more than it gains (32 sine-table
// voices for 6.25 s: 11 ms on one thread, 37 ms on fifteen), so they count
// for nothing. The bytes are the same on any number.
int WorthwhileVoiceThreads(const InstrumentParams& params);

struct RawRender : RenderSummary {
    SampleData samples;
};

// The same into memory (for tests and benchmarks).
RawRender RenderInstrument(const InstrumentParams& params, const BuildSettings& settings,
                           BuildProgress& progress);
