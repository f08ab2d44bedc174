// The state of one build: everything the renderer and the control curves
// keep between blocks. Nothing of it outlives the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/instrument_params.h"
#include "synth/block_ring.h"
#include "synth/decimator.h"
#include "synth/flanger.h"
#include "synth/smoothing.h"
#include "synth/render_kernels.h"
#include "synth/voice_tables.h"

inline constexpr int kBlockSize = 256;
inline constexpr double kNoTime = __builtin_nan("");

// Voices first..last (1-based, inclusive) of a build.
struct VoiceSpan {
    int first = 1;
    int last = 0;
};

using SinePairs = std::array<std::uint32_t, 256>;

struct VoiceState {
    bool sounding = false;        // has a non-zero amplitude (table or additive)
    bool tableBuilt = false;      // rendered from its tables
    bool additive = false;        // filtered: rendered harmonic by harmonic
    bool envelopeOn = false;      // tremolo, decay or attack
    bool doubleAttackOn = false;  // VoiceAttackDepth != 0
    // The carrier wrapped for the kernels (null: not made yet): the voice's
    // own wrappedCarrier, or an earlier voice's with the same carrier.
    const std::int16_t* wrapped = nullptr;

    // Phase: table index in bits 16..23, 16-bit fraction below; the increment
    // in the same form, modulo 2^24.
    std::uint32_t phase = 0;
    std::uint32_t increment = 0;

    std::int64_t envelope0 = 0, envelope1 = 0;  // E0, E1: 65535 = full
    std::int64_t depth0 = 0, depth1 = 0;        // transform depth D0, D1
    // The instrument times of the voice's last end values (NaN: none yet): a
    // start value asked for at the same time is the end value already computed.
    // (With the fields above, what every block reads of every voice, together.)
    double envelopeEndTime = kNoTime;
    double filterEndTime = kNoTime;
    std::array<std::int64_t, kMaxHarmonics> amp0{}, amp1{};  // additive: A0[k], A1[k]

    VoiceTable carrier{};
    VoiceTable modulator{};
    // Made with the tables, or else on the voice's first block through the
    // kernels (the carrier does not change once the voice renders).
    WrappedTable wrappedCarrier{};

    // Additive: while the amplitudes stay constant, the harmonic sums depend
    // only on the table index I, so they are kept for every I (the sums of
    // `waveAmplitudes`) and read instead of summed again, when they fit 16 bits.
    bool waveReady = false;
    bool waveFits16 = false;
    std::array<std::int64_t, kMaxHarmonics> waveAmplitudes{};
    std::array<std::int16_t, 256> wave16{};

    // Additive: the filter's c1 and c2 that the amplitudes `filtered` were
    // computed for (NaN: none yet). While the curve and the intensity stand
    // still they repeat, and the amplitudes are taken from here.
    double filterC1 = kNoTime, filterC2 = kNoTime;
    std::array<std::int64_t, kMaxHarmonics> filtered{};
    // Which contents of `filtered` amp0, amp1 and the wave hold, counted up
    // whenever `filtered` changes, with the sums of the amplitudes'
    // magnitudes. 0: unknown (amp0 or amp1 set from elsewhere); the renderer
    // then compares the amplitudes themselves.
    std::uint32_t filteredVersion = 0, amp0Version = 0, amp1Version = 0, waveVersion = 0;
    std::int64_t filteredTotal = 0, amp0Total = 0, amp1Total = 0;

    // A cache line's room to the next voice, whose first fields and this
    // voice's last are written every block: two voices rendered on two
    // threads would otherwise share a line that moves between their cores.
    std::array<std::byte, 64> gap{};
};

// The sums at every table index of a filtered voice's harmonics whose
// amplitudes hold still over a block (the others 0), kept from voice to voice
// and from block to block: a voice with the same phases reads them, and when
// the held amplitudes change only the harmonics that changed are summed anew
// (the sums are exact integers: a harmonic's terms can be taken out again).
struct BlockShares;

struct HeldWave {
    // Where the thread that renders these voices shares held sums with the
    // others, and the block it renders (none on a build of one thread).
    BlockShares* shares = nullptr;
    std::int64_t block = 0;

    bool known = false;
    bool fits = false;  // every sum fits 16 bits (and is in `wave`)
    const std::int8_t* phases = nullptr;
    std::array<std::int64_t, kMaxHarmonics> amplitudes{};
    std::array<std::int32_t, 256> sums{};
    std::array<std::int16_t, 256> wave{};
};

// What the threads of a build share block by block: a filter's amplitudes
// (found by everything they are made of) and the held sums of a block.
struct SharedFilter {
    int shape = 0, intensity = 0;
    std::uint64_t c1 = 0, c2 = 0;  // the bits of c1 and c2
    std::array<std::uint8_t, kMaxHarmonics> working{};
    std::array<std::int64_t, kMaxHarmonics> amplitudes{};
};

struct SharedHeld {
    std::array<std::int8_t, kMaxHarmonics> phases{};
    HeldWave wave;
};

struct BlockShares {
    BlockRing<SharedFilter> filters;
    BlockRing<SharedHeld> held;
};

// The parts of the control curves that depend only on the parameter set,
// computed once per build (each is a leading part of its formula, so the
// curves give the same bits as when they are evaluated whole).
struct VoiceControls {
    double frequency = 0;        // VoiceFrequency of the voice at F
    double vibratoOmega = 0;     // 2 pi x VibratoRateHz
    double vibratoPhase = 0;     // phase x pi / 128
    double tremoloOmega = 0;     // 2 pi x TremoloRateHz
    double tremoloPhase = 0;     // phi: pi or 0
    double decayRate = 0;        // e^(K / 11000) - 1
    double attackTime = 0;       // 2 x A / 65536
};

struct GlobalControls {
    double decayRate = 0;        // e^(K / 11000) - 1
    double decayScale = 1;       // z
    double attackTime = 0;       // 2 x A / 65536
    double tremoloOmega = 0;     // 2 pi x TremoloRateHz
    double vibratoOmega = 0;     // 2 pi x VibratoRateHz
    double vibratoPhase = 0;     // 2 pi x n / 128
};

// The fixed values of a build.
struct BuildConstants {
    const InstrumentParams* params = nullptr;
    int voiceCount = 16;      // 16 or 32
    int harmonicCount = 32;   // 0..64
    double rate0 = 44100;     // R0, the configured rate
    double rate = 44100;      // R, internal (2 R0 with high quality)
    double noteFrequency = 0; // F0
    double frequency = 0;     // F, the frequency rendered
    double relRatio = 1;      // Q = F / F0, 1 when "Rel. to:" is off
};

struct SynthBuild;
// Fills the build's VoiceControls and GlobalControls from its parameter set.
void PrepareControls(SynthBuild& b);

struct SynthBuild {
    explicit SynthBuild(const BuildConstants& c)
        : k(c),
          p(*c.params),
          smoothing(*c.params, c.rate, c.frequency, c.relRatio),
          flanger(*c.params, c.rate),
          envelopeDelay(*c.params, c.rate) {
        PrepareControls(*this);
    }

    BuildConstants k;
    const InstrumentParams& p;
    const RenderKernels* kernels = &ActiveKernels();

    WorkingAmplitudes amplitudes{};
    std::array<VoiceState, kMaxVoices> voices{};
    std::array<std::int32_t, 256> sineTable{};
    // Per harmonic number k = 1..64: SineTable[h] in the low and
    // SineTable[(h + k) mod 256] in the high 16 bits; filled with the table.
    std::vector<SinePairs> sinePairs;
    std::int64_t voiceDivisor = 1;  // S, the number of sounding voices (at least 1)

    std::array<VoiceControls, kMaxVoices> voiceControls{};
    GlobalControls globalControls{};

    bool anyDoubleAttack = false;
    bool doubleAttackRunning = true;
    double doubleAttackClock = 0;  // tau

    // From here on what the build's own thread writes block by block (the
    // global chain), a cache line's room from the fields above, which the
    // threads rendering voices read every block.
    std::array<std::byte, 64> gap{};
    bool globalEnvelopeOn = false;
    std::int64_t global0 = 0, global1 = 0;
    // The instrument time of the global envelope's last end value: a start
    // value asked for at the same time is the end value already computed.
    double globalEndTime = kNoTime;
    bool timedTremoloRunning = true;
    double timedTremoloClock = 0;  // theta

    Smoothing smoothing;
    Flanger flanger;
    EnvelopeDelay envelopeDelay;
    Decimator decimator;
    HeldWave heldWave;  // for the voices rendered on the build's own thread

    std::array<std::int32_t, kBlockSize> output{};

    VoiceSpan AllVoices() const { return VoiceSpan{1, k.voiceCount}; }
    VoiceState& Voice(int v) { return voices[static_cast<std::size_t>(v - 1)]; }
    const VoiceState& Voice(int v) const { return voices[static_cast<std::size_t>(v - 1)]; }
};
