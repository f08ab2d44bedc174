/*
 * Builds a voice's 256-entry wave tables, as carrier or as modulator. Both builders put their
 * sources into a TableSource and go through BuildTable: DrawWave sums the harmonics,
 * SpectralCleanup, where asked for, clears high bins and applies the resonance, and FinishTable
 * centres and scales the wave to 16 bits. The harmonics' columns are kept per thread and reached
 * through WaveColumns objects, whose count decides when they may be dropped. Voice numbers count
 * from 1, the arrays behind them from 0.
 */
#include "synth/voice_tables.h"

#include <cmath>
#include <cstring>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "synth/envelope_curve.h"
#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"

namespace {

constexpr int kSize = 256;

// Shape numbers outside 0..7 draw the sine.
int NormalShape(int n) { return n <= 7 ? n : 0; }

// The bank, phases and shape a table is drawn from.
struct TableSource {
    const std::uint8_t* amplitudes;
    const std::int8_t* phases;
    int shape;
    int shapeParam;
    bool cleanup;
};

void DrawWave(const TableInputs& in, const TableSource& src, double* x) {
    WaveColumns local;
    WaveColumns& columns = in.columns != nullptr ? *in.columns : local;
    const std::array<double, 256>* shape[kMaxHarmonics] = {};
    for (int k = 1; k <= in.harmonicCount; ++k) {
        if (src.amplitudes[k - 1] == 0) continue;
        // The pointer outlasts later insertions, since an unordered_map does not move its elements
        // when it grows.
        shape[k - 1] = &columns.Column(src.shape, src.shapeParam, k, src.phases[k - 1]);
    }
    // Harmonic by harmonic over the whole table: each x(i) still adds its
    // terms in the order k = 1, 2, ...
    for (int i = 0; i < kSize; ++i) x[i] = 0.0;
    for (int k = 1; k <= in.harmonicCount; ++k) {
        const int a = src.amplitudes[k - 1];
        if (a == 0) continue;
        const double* column = shape[k - 1]->data();
        for (int i = 0; i < kSize; ++i) x[i] += a * column[i] / 256.0;
    }
}

bool ResonanceActive(const InstrumentParams& p, int v) {
    return p.ResonanceParams[ResonanceBytes::kOn] != 0 && p.ResonanceParams[ResonanceBytes::VoiceFlag(v)] != 0;
}

void ApplyResonance(const TableInputs& in, int e, double* re, double* im) {
    const InstrumentParams& p = *in.params;
    const int depth = p.ResonanceParams[ResonanceBytes::kIntensity];
    for (int s = 1; s <= e; ++s) {
        const double g = ResonanceCurve(p, in.noteFrequency * s);
        // Depth 0 leaves the bin alone and 255 multiplies it by g; depth 51 with g = 0.5 gives 1 -
        // 0.2 x 0.5 = 0.9.
        const double keep = 1.0 - (depth / 255.0) * (1.0 - g);
        re[s] = re[s] * keep;
        im[s] = im[s] * keep;
        const int h = s <= 64 ? p.ResonanceParams[ResonanceBytes::HarmonicDepth(s)] : p.ResonanceParams[ResonanceBytes::HarmonicDepth(64)];
        const double cut = (255 - h) / 255.0;
        re[s] = re[s] * cut;
        im[s] = im[s] * cut;
        // The upper half stays the conjugate mirror of the lower, so that the inverse transform
        // gives a real wave.
        re[kSize - s] = re[s];
        im[kSize - s] = -im[s];
    }
}

void SpectralCleanup(const TableInputs& in, int v, double* x) {
    const int e = AliasLimit(in.configuredRate, in.frequency);
    double zero[kSize] = {};
    double re[kSize];
    double im[kSize];
    ForwardTransform(kSize, x, zero, re, im);
    if (e > 2 && e <= 127) {
        // With e = 100 this clears bins 100 to 127 and their mirrors 129 to 156, so harmonic e
        // itself goes too.
        for (int s = e; s <= 127; ++s) {
            re[s] = im[s] = 0.0;
            re[kSize - s] = im[kSize - s] = 0.0;
        }
    }
    if (ResonanceActive(*in.params, v)) ApplyResonance(in, e, re, im);
    re[0] = 0.0;
    double outIm[kSize];
    InverseTransform(kSize, re, im, x, outIm);
}

VoiceTable FinishTable(double* x, int volume) {
    double sum = 0.0;
    for (int i = 0; i < kSize; ++i) sum += x[i];
    const double mean = sum / 256.0;
    double peak = 0.0;
    for (int i = 0; i < kSize; ++i) {
        x[i] = x[i] - mean;
        peak = std::fmax(peak, std::fabs(x[i]));
    }
    // A silent table would divide 0 by 0; with a peak of 1 it stays all zeros.
    if (peak == 0.0) peak = 1.0;
    VoiceTable t{};
    for (int i = 0; i < kSize; ++i) {
        // Volume 128 brings the peak to 32760 and volume 64 to 16380, whatever the harmonics add
        // up to.
        t[i] = static_cast<std::int16_t>(RoundToInt(x[i] / 128.0 * volume / peak * 32760.0));
    }
    return t;
}

VoiceTable BuildTable(const TableInputs& in, int v, const TableSource& src) {
    double x[kSize];
    DrawWave(in, src, x);
    if (src.cleanup) SpectralCleanup(in, v, x);
    return FinishTable(x, in.params->VoiceVolume[v - 1]);
}

}  // namespace

namespace {

// The columns kept on this thread, and how many WaveColumns use them now
// (they are dropped only while none does: references to them stay valid).
constexpr std::size_t kKeptColumns = 2048;  // 4 MiB

// One per thread, so no lock is needed, but a WaveColumns has to be destroyed on the thread that
// made it or the user counts go wrong.
struct KeptColumns {
    std::unordered_map<std::uint32_t, std::array<double, 256>> columns;
    int users = 0;
};

KeptColumns& ThreadColumns() {
    thread_local KeptColumns kept;
    return kept;
}

}  // namespace

WaveColumns::WaveColumns() {
    KeptColumns& kept = ThreadColumns();
    // The limit is tested only here, so the map can grow past it while a user lives.
    if (kept.users == 0 && kept.columns.size() > kKeptColumns) kept.columns.clear();
    ++kept.users;
}

WaveColumns::~WaveColumns() { --ThreadColumns().users; }

const std::array<double, 256>& WaveColumns::Column(int shape, int param, int k, int phase) {
    shape = NormalShape(shape);
    if (shape != 7) param = 0;  // only the pulse reads its parameter
    // Shape takes bits 0 to 2, the parameter 3 to 10, k 11 to 17 and the phase, moved to 0..255,
    // those from 18; a larger k or parameter would run into the next field and could fetch another
    // column.
    const auto key = static_cast<std::uint32_t>(shape | (param << 3) | (k << 11) | ((phase + 128) << 18));
    auto [it, added] = ThreadColumns().columns.try_emplace(key);
    if (added) {
        for (int i = 0; i < kSize; ++i) {
            it->second[static_cast<std::size_t>(i)] =
                WaveShape(shape, 2.0 * kPi * i * k / 256.0 + phase * kPi / 128.0, param);
        }
    }
    return it->second;
}

double ResonanceCurve(const InstrumentParams& p, double f) {
    const EnvelopeRef curve = ResonanceEnvelope(p);
    const double total = CurveTotal(curve);
    double y;
    if (total <= 0.0) {
        y = curve.Level(1);
    } else {
        // The curve's whole length spans f from 0 to 5000, so 2500 reads its middle; beyond 5000
        // the last point's level holds.
        const double x = f / 5000.0 * total;
        y = x > total ? curve.Level(curve.Points()) : CurveLevelAt(curve, x);
    }
    return 1.0 - y / 255.0;
}

// Half the rate counted in harmonics: 44100 / 440 / 2 = 50.1 gives 50. A frequency of 0 makes the
// quotient non-finite, which RoundToInt turns into 0.
int AliasLimit(double configuredRate, double frequency) {
    const std::int32_t e = RoundToInt(configuredRate / frequency / 2.0);
    return e > 128 ? 128 : e;
}

// Compares what BuildCarrierTable reads per voice, so true means equal tables; a per-voice input
// added to the build has to be added here too. Shapes are compared as stored: 0 and 8 differ
// though both draw the sine.
bool SameCarrierInputs(const TableInputs& in, int u, int v) {
    const InstrumentParams& p = *in.params;
    const int a = u - 1;
    const int b = v - 1;
    const auto n = static_cast<std::size_t>(in.harmonicCount);
    return (*in.amplitudes)[a] == (*in.amplitudes)[b] && std::memcmp(p.Phases[a], p.Phases[b], n) == 0 &&
           p.VoiceShape[a] == p.VoiceShape[b] && p.VoiceShapeParam[a] == p.VoiceShapeParam[b] &&
           p.VoiceVolume[a] == p.VoiceVolume[b] && ResonanceActive(p, u) == ResonanceActive(p, v);
}

// TransformType counts here because it helps decide whether the modulator's table gets the
// cleanup.
bool SameModulatorInputs(const TableInputs& in, int u, int v) {
    const InstrumentParams& p = *in.params;
    const int a = u - 1;
    const int b = v - 1;
    const auto n = static_cast<std::size_t>(in.harmonicCount);
    return std::memcmp(p.ModHarmonics[a], p.ModHarmonics[b], n) == 0 &&
           std::memcmp(p.ModPhases[a], p.ModPhases[b], n) == 0 && p.ModShape[a] == p.ModShape[b] &&
           p.ModShapeParam[a] == p.ModShapeParam[b] && p.TransformType[a] == p.TransformType[b] &&
           p.VoiceVolume[a] == p.VoiceVolume[b] && ResonanceActive(p, u) == ResonanceActive(p, v);
}

VoiceTable BuildCarrierTable(const TableInputs& in, int v) {
    const InstrumentParams& p = *in.params;
    const TableSource src{(*in.amplitudes)[v - 1].data(), p.Phases[v - 1], p.VoiceShape[v - 1],
                          p.VoiceShapeParam[v - 1], true};
    return BuildTable(in, v, src);
}

VoiceTable BuildModulatorTable(const TableInputs& in, int v) {
    const InstrumentParams& p = *in.params;
    // Such a modulator skips the cleanup, so it keeps its high bins and gets no resonance;
    // FinishTable still removes its mean.
    const bool fmWithShape = NormalShape(p.ModShape[v - 1]) != 0 && p.TransformType[v - 1] == 1;
    const TableSource src{p.ModHarmonics[v - 1], p.ModPhases[v - 1], p.ModShape[v - 1],
                          p.ModShapeParam[v - 1], !fmWithShape};
    return BuildTable(in, v, src);
}
