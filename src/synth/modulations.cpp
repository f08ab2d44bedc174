/*
 * Computes the values that change while a note sounds, from the instrument's parameters and the
 * time t. PrepareControls turns parameter bytes into rates, phases and times, and must run before
 * the frequency and envelope updates, which read them. Those updates and the filter update store
 * increments, gains and amplitudes in the shared build state; for gains and amplitudes, a block
 * that starts at the very time the last one ended takes over its end values. The double attack and
 * the timed tremolo work per sample instead, on clocks that carry on from block to block.
 */
#include "synth/modulations.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "params/voice_routines.h"
#include "synth/envelope_curve.h"
#include "synth/rounding.h"
#include "synth/vector_clones.h"
#include "synth/wave_shapes.h"

namespace {

int Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// A library function with the result of its last argument kept: voices that
// share a rate and a phase ask for the same argument at a block boundary,
// and it is computed once for all of them.
class Remembered {
public:
    explicit Remembered(double (*f)(double)) : f_(f) {}
    double operator()(double x) {
        // Bits are compared, not values, so a repeated NaN counts as known. known_ keeps the first
        // call from taking the initial zero for a stored result.
        const auto bits = std::bit_cast<std::uint64_t>(x);
        if (!known_ || bits != arg_) {
            known_ = true;
            arg_ = bits;
            value_ = f_(x);
        }
        return value_;
    }

private:
    double (*f_)(double);
    bool known_ = false;
    std::uint64_t arg_ = 0;
    double value_ = 0;
};

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Exponential(double x) { return std::exp(x); }

// The functions of one round of the control curves over the voices.
struct CurveFunctions {
    Remembered glissando{&Cosine};
    Remembered globalGlissando{&Cosine};
    Remembered vibrato{&Sine};
    Remembered globalVibrato{&Sine};
    Remembered tremolo{&Cosine};
    Remembered decay{&Exponential};
};

// A glide at the start of the note: depth a (signed), duration n / 256 x 0.4 s.
double Glissando(double f, double t, int a, int n, Remembered& cosine) {
    // A duration byte of 0 makes the limit 0, so any t from 0 on returns here, before the division
    // by that duration.
    if (a == 0 || !(t < 0.4 * n / 256.0)) return f;
    // The cosine runs from 1 to -1, so the offset starts at a / 256 of f and fades smoothly to
    // nothing: a = 64 starts a quarter above f, a = -128 at half of it.
    return f + f * (cosine(kPi * t / (0.4 * n / 256.0)) + 1.0) / 4.0 * a / 128.0;
}

// Table steps per sample in the 24-bit phase format, modulo 2^24.
std::uint32_t PhaseIncrement(double f, double rate) {
    // For f = 441 at rate 44100 this is 2.56 steps: whole 2 and fraction 36700, together 2 x 65536
    // + 36700 = 167772.
    const double inc = f / rate * 256.0;
    double whole = std::trunc(inc);
    if (!std::isfinite(whole)) whole = 0.0;
    const std::int64_t fraction = RoundToInt64((inc - whole) * 65535.0);
    // The index is kept modulo 256.
    const double wrapped = whole >= 0.0 && whole < 256.0 ? whole : std::fmod(whole, 256.0);
    // Wrapping before the cast keeps a huge value from overflowing the integer. A negative step
    // keeps its sign until the mask below, which turns -1 into 255.
    const std::int64_t steps = static_cast<std::int64_t>(wrapped);
    const std::int64_t total = steps * 65536 + fraction;
    return static_cast<std::uint32_t>(total & 0xFFFFFF);
}

// bandWidth: the band-width curve's level at t divided by 256 (read only
// when the effect and the voice's switch are on).
double VoiceTargetFrequency(const SynthBuild& b, int v, double t, double bandWidth, CurveFunctions& fn) {
    // The order matters, because each stage works on the result of the one before. The glides
    // scale f, while the vibratos add an offset that does not depend on it.
    const InstrumentParams& p = b.p;
    const int i = v - 1;
    const VoiceControls& c = b.voiceControls[static_cast<std::size_t>(i)];
    const double F = b.k.frequency;
    const double vf = c.frequency;
    double f = vf;
    if (p.BandWidthParams[BandWidthBytes::kOn] != 0 && p.BandWidthParams[BandWidthBytes::VoiceFlag(v)] != 0) f = F + (vf - F) * (1.0 - bandWidth);
    if (p.RelativeTo[RelativeToBytes::kOn] != 0 && p.FreqScaleMode == 0) f = F + (f - F) * b.k.relRatio;
    f = Glissando(f, t, Signed(p.VoiceGlissando[i][GlissandoBytes::kAmount]), p.VoiceGlissando[i][GlissandoBytes::kDuration], fn.glissando);
    const int vibDepth = p.VoiceVibrato[i][VibratoBytes::kDepth];
    // The peak offset is depth / 64, so a depth of 32 swings f by 0.5 either way.
    if (vibDepth != 0) f = f + fn.vibrato(c.vibratoOmega * t + c.vibratoPhase) * vibDepth / 256.0 * 4.0;
    if (p.VoiceAttackDepth[i] == 0) {
        f = Glissando(f, t, Signed(p.GlobalGlissando[GlissandoBytes::kAmount]), p.GlobalGlissando[GlissandoBytes::kDuration], fn.globalGlissando);
    }
    const int gDepth = p.GlobalVibrato[VibratoBytes::kDepth];
    const int gDelay = p.GlobalVibrato[VibratoBytes::kDelay];
    if (gDepth != 0 && t > 2.0 * gDelay / 256.0) {
        const GlobalControls& g = b.globalControls;
        f = f + fn.globalVibrato(g.vibratoOmega * t - g.vibratoPhase) * gDepth / 256.0 * 4.0;
    }
    return f;
}

// Swings between 1 at cosine 1 and 1 - depth / 255 at cosine -1: a depth of 51 dips to 0.8, 255 to
// silence.
double TremoloGain(int depth, double cosine) {
    return (cosine + 1.0) * depth / 510.0 + 1.0 - depth / 255.0;
}

double GlobalEnvelope(const SynthBuild& b, double t) {
    const InstrumentParams& p = b.p;
    const GlobalControls& c = b.globalControls;
    double g = 1.0;
    if (p.GlobalDecay != 0) g = g * std::exp(-t / 8.0 * c.decayScale * c.decayRate);
    if (p.GlobalAttack != 0 && t < c.attackTime) {
        const int depth = p.GlobalAttackDepth;
        g = g * (t / c.attackTime * depth / 65535.0 + (65535 - depth) / 65535.0);
    }
    const int q = p.GlobalTremolo[TremoloBytes::kDepth];
    // With a duration set, TimedTremolo applies this tremolo sample by sample; taking it here too
    // would apply it twice.
    if (q != 0 && p.GlobalTremolo[TremoloBytes::kDuration] == 0) g = g * TremoloGain(q, std::cos(c.tremoloOmega * t));
    return g;
}

double VoiceEnvelope(const SynthBuild& b, int v, double t, CurveFunctions& fn) {
    const InstrumentParams& p = b.p;
    const int i = v - 1;
    const VoiceControls& c = b.voiceControls[static_cast<std::size_t>(i)];
    double g = 1.0;
    const int q = p.VoiceTremolo[i][TremoloBytes::kDepth];
    if (q != 0) g = g * TremoloGain(q, fn.tremolo(c.tremoloOmega * t + c.tremoloPhase));
    if (p.VoiceDecay[i] != 0) g = g * fn.decay(-t / 8.0 * c.decayRate);
    // The plain ramp starts from silence at t = 0. A voice with the double attack skips it, as
    // DoubleAttack shapes its onset.
    if (p.VoiceAttack[i] != 0 && !b.Voice(v).doubleAttackOn && t < c.attackTime) g = g * t / c.attackTime;
    return g;
}

// All that a voice's envelope gain at a time t is made of (the doubles as
// their bits): voices alike in all of it have the same gain.
struct EnvelopeInputs {
    int tremoloDepth = 0;
    bool decay = false;
    bool attack = false;  // on, and not the double attack
    std::uint64_t tremoloOmega = 0, tremoloPhase = 0, decayRate = 0, attackTime = 0;

    bool operator==(const EnvelopeInputs&) const = default;
};

// Must gather everything VoiceEnvelope reads apart from t: a parameter added there and not here
// would let a voice take the gain of a different one.
EnvelopeInputs EnvelopeInputsOf(const SynthBuild& b, int v) {
    const InstrumentParams& p = b.p;
    const int i = v - 1;
    const VoiceControls& c = b.voiceControls[static_cast<std::size_t>(i)];
    EnvelopeInputs in;
    in.tremoloDepth = p.VoiceTremolo[i][TremoloBytes::kDepth];
    in.decay = p.VoiceDecay[i] != 0;
    in.attack = p.VoiceAttack[i] != 0 && !b.Voice(v).doubleAttackOn;
    in.tremoloOmega = std::bit_cast<std::uint64_t>(c.tremoloOmega);
    in.tremoloPhase = std::bit_cast<std::uint64_t>(c.tremoloPhase);
    in.decayRate = std::bit_cast<std::uint64_t>(c.decayRate);
    in.attackTime = std::bit_cast<std::uint64_t>(c.attackTime);
    return in;
}

}  // namespace

// Fills in all voices, sounding or not. Has to run again after a change to the parameters or the
// base frequency, as the updates read the values stored here.
void PrepareControls(SynthBuild& b) {
    const InstrumentParams& p = b.p;
    for (int i = 0; i < kMaxVoices; ++i) {
        VoiceControls& c = b.voiceControls[static_cast<std::size_t>(i)];
        c.frequency = VoiceFrequency(p, p.VoiceDetune[i], b.k.frequency);
        c.vibratoOmega = 2.0 * kPi * VibratoRateHz(p.VoiceVibrato[i][VibratoBytes::kRate]);
        c.vibratoPhase = Signed(p.VoiceVibrato[i][VibratoBytes::kPhase]) * kPi / 128.0;
        c.tremoloOmega = 2.0 * kPi * TremoloRateHz(p.VoiceTremolo[i][TremoloBytes::kRate]);
        c.tremoloPhase = p.VoiceTremolo[i][TremoloBytes::kPhase] != 0 ? kPi : 0.0;
        // Grows faster than linearly and is 0 at 0. At 11000 it is about 1.72, which over 8
        // seconds brings the gain down to exp(-1.72), about 0.18.
        c.decayRate = std::exp(p.VoiceDecay[i] / 11000.0) - 1.0;
        c.attackTime = 2.0 * p.VoiceAttack[i] / 65536.0;
    }
    GlobalControls& g = b.globalControls;
    g.decayRate = std::exp(p.GlobalDecay / 11000.0) - 1.0;
    g.decayScale = p.DecayDependsOnFreq != 0 ? b.k.noteFrequency / 262.0 : 1.0;
    g.attackTime = 2.0 * p.GlobalAttack / 65536.0;
    g.tremoloOmega = 2.0 * kPi * TremoloRateHz(p.GlobalTremolo[TremoloBytes::kRate]);
    g.vibratoOmega = 2.0 * kPi * VibratoRateHz(p.GlobalVibrato[VibratoBytes::kRate]);
    g.vibratoPhase = 2.0 * kPi * p.GlobalVibrato[VibratoBytes::kDelay] / 128.0;
}

void UpdateFrequencies(SynthBuild& b, double t) { UpdateFrequencies(b, b.AllVoices(), t); }

KAVRILON_VECTOR_CLONES __attribute__((flatten)) void UpdateFrequencies(SynthBuild& b, VoiceSpan span, double t) {
    const InstrumentParams& p = b.p;
    const double bandWidth =
        p.BandWidthParams[BandWidthBytes::kOn] != 0 ? EvaluateEnvelope(BandWidthEnvelope(p), 5.0, t) / 256.0 : 0.0;
    CurveFunctions fn;
    // The frequencies first and then their increments, in two loops whose
    // steps do not wait for each other.
    std::array<double, kMaxVoices> frequency;
    // sounding[n] is the voice that frequency[n] belongs to; only the first count entries of both
    // are set.
    std::array<int, kMaxVoices> sounding;
    int count = 0;
    for (int v = span.first; v <= span.last; ++v) {
        if (!b.Voice(v).sounding) continue;
        frequency[static_cast<std::size_t>(count)] = VoiceTargetFrequency(b, v, t, bandWidth, fn);
        sounding[static_cast<std::size_t>(count++)] = v;
    }
    const double rate = b.k.rate;
    for (std::size_t n = 0; n < static_cast<std::size_t>(count); ++n) {
        b.Voice(sounding[n]).increment = PhaseIncrement(frequency[n], rate);
    }
}

void UpdateEnvelopes(SynthBuild& b, double t, bool end) {
    UpdateGlobalEnvelope(b, t, end);
    UpdateVoiceEnvelopes(b, b.AllVoices(), t, end);
}

void UpdateGlobalEnvelope(SynthBuild& b, double t, bool end) {
    // An exact comparison: it holds only when the caller passes the very same double as the last
    // end time. Any other t is computed afresh.
    if (!end && t == b.globalEndTime) {
        // The start of this block is the end of the last: the same value.
        b.global0 = b.global1;
        return;
    }
    if (end) b.globalEndTime = t;
    if (b.globalEnvelopeOn) {
        // Fixed point: 65535 stands for a gain of 1, and 0.8 is stored as 52428.
        const std::int64_t g = RoundToInt(GlobalEnvelope(b, t) * 65535.0);
        (end ? b.global1 : b.global0) = g;
    }
}

KAVRILON_VECTOR_CLONES __attribute__((flatten)) void UpdateVoiceEnvelopes(SynthBuild& b, VoiceSpan span, double t, bool end) {
    CurveFunctions fn;
    // The last gain computed, which the next voice alike takes as it is.
    EnvelopeInputs last;
    bool known = false;
    std::int64_t g = 0;
    for (int v = span.first; v <= span.last; ++v) {
        VoiceState& voice = b.Voice(v);
        if (!end && t == voice.envelopeEndTime) {
            voice.envelope0 = voice.envelope1;
            continue;
        }
        if (end) voice.envelopeEndTime = t;
        if (!voice.sounding || !voice.envelopeOn) continue;
        const EnvelopeInputs in = EnvelopeInputsOf(b, v);
        // Only the last computed gain is kept, so voices share it when no differing voice was
        // computed between them.
        if (!known || !(in == last)) {
            g = RoundToInt(VoiceEnvelope(b, v, t, fn) * 65535.0);
            last = in;
            known = true;
        }
        (end ? voice.envelope1 : voice.envelope0) = g;
    }
}

namespace {

// The filter gains of one round over the voices: voices with the same filter
// shape and intensity at the same c1 and c2 have the same gains, computed
// once (each harmonic when a voice first asks for it).
class FilterGains {
public:
    // The returned array is reused: a call with another filter overwrites it, and only entries
    // whose amplitude in amps is non-zero are sure to be set.
    const double* For(int shape, int intensity, double c1, double c2, const WorkingAmplitudes::value_type& amps) {
        const auto b1 = std::bit_cast<std::uint64_t>(c1);
        const auto b2 = std::bit_cast<std::uint64_t>(c2);
        if (!valid_ || shape != shape_ || intensity != intensity_ || b1 != c1_ || b2 != c2_) {
            valid_ = true;
            shape_ = shape;
            intensity_ = intensity;
            c1_ = b1;
            c2_ = b2;
            known_.fill(false);
        }
        for (int k = 1; k <= kMaxHarmonics; ++k) {
            const auto i = static_cast<std::size_t>(k - 1);
            if (amps[i] == 0 || known_[i]) continue;
            gain_[i] = FilterGain(shape, k, c1 / 5.0, c2 / 5.0, intensity);
            known_[i] = true;
        }
        return gain_.data();
    }

private:
    bool valid_ = false;
    int shape_ = 0, intensity_ = 0;
    std::uint64_t c1_ = 0, c2_ = 0;
    std::array<bool, kMaxHarmonics> known_;     // set when the first filter comes
    std::array<double, kMaxHarmonics> gain_;    // read only where known_
};

// The working amplitudes of a filtered voice through its filter gains; only
// the harmonics that sound (a non-zero working amplitude) take part.
void FilteredAmplitudes(const WorkingAmplitudes::value_type& amps, const double* gain,
                        std::array<std::int64_t, kMaxHarmonics>& out) {
    // The amplitudes are weighted, then scaled so that they add up to 2000 apart from rounding.
    // With all gains 1, amplitudes 100 and 300 sum to 1.5625 and come out as 500 and 1500.
    double sum = 0.0;
    for (std::size_t i = 0; i < kMaxHarmonics; ++i) {
        const int a = amps[i];
        if (a == 0) continue;
        sum = sum + gain[i] * a / 256.0;
    }
    // The sum is 0 when no harmonic sounds or every gain is 0; taking 1 keeps the division below
    // defined.
    if (sum == 0.0) sum = 1.0;
    out.fill(0);
    for (std::size_t i = 0; i < kMaxHarmonics; ++i) {
        if (amps[i] == 0) continue;
        out[i] = RoundToInt(gain[i] * 2000.0 * amps[i] / sum / 256.0);
    }
}

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// One round of UpdateFilters over the voices: the gains shared among voices
// with the same filter, the amplitudes last computed, which a voice with the
// same filter and the same working amplitudes takes as they are, and the
// curve level last evaluated, which a voice with the same curve shares.
class FilterRound {
public:
    FilterRound(BlockShares* shares, std::int64_t block) : shares_(shares), block_(block) {}

    // Tries the cheapest source first: the last result, then the entry shared for this block, then
    // the computation itself. The returned reference is to last_, which the next call may
    // overwrite.
    const std::array<std::int64_t, kMaxHarmonics>& Amplitudes(int shape, int intensity, double c1, double c2,
                                                              const WorkingAmplitudes::value_type& amps) {
        if (known_ && shape == shape_ && intensity == intensity_ && SameBits(c1, c1_) && SameBits(c2, c2_) &&
            amps == lastAmps_) {
            return last_;
        }
        if (shares_ != nullptr) {
            SharedFilter key;
            key.shape = shape;
            key.intensity = intensity;
            key.c1 = std::bit_cast<std::uint64_t>(c1);
            key.c2 = std::bit_cast<std::uint64_t>(c2);
            key.working = amps;
            const auto same = [&key](const SharedFilter& f) {
                return f.shape == key.shape && f.intensity == key.intensity && f.c1 == key.c1 && f.c2 == key.c2 &&
                       f.working == key.working;
            };
            const auto make = [&](SharedFilter& f) {
                FilteredAmplitudes(amps, gains_.For(shape, intensity, c1, c2, amps), key.amplitudes);
                f = key;
            };
            if (const SharedFilter* made = shares_->filters.Get(block_, same, make)) {
                last_ = made->amplitudes;
            } else {
                FilteredAmplitudes(amps, gains_.For(shape, intensity, c1, c2, amps), last_);
            }
        } else {
            FilteredAmplitudes(amps, gains_.For(shape, intensity, c1, c2, amps), last_);
        }
        known_ = true;
        shape_ = shape;
        intensity_ = intensity;
        c1_ = c1;
        c2_ = c2;
        lastAmps_ = amps;
        return last_;
    }

    // The time is not part of the comparison, so one FilterRound must serve a single t. Curves are
    // compared by their bytes, which lets voices with equal settings share a level.
    double Level(const InstrumentParams& p, int v, double t) {
        const std::uint8_t* curve = p.FilterSetups[v - 1].bytes;
        if (lastCurve_ != nullptr && std::memcmp(curve, lastCurve_, sizeof p.FilterSetups[0].bytes) == 0) {
            return lastLevel_;
        }
        lastCurve_ = curve;
        lastLevel_ = EvaluateEnvelope(FilterEnvelope(p, v), 5.0, t);
        return lastLevel_;
    }

private:
    BlockShares* shares_;
    std::int64_t block_;
    FilterGains gains_;
    bool known_ = false;
    int shape_ = 0, intensity_ = 0;
    double c1_ = 0, c2_ = 0;
    WorkingAmplitudes::value_type lastAmps_;      // read only once known_
    std::array<std::int64_t, kMaxHarmonics> last_;
    const std::uint8_t* lastCurve_ = nullptr;
    double lastLevel_ = 0;
};

std::int64_t MagnitudeSum(const std::array<std::int64_t, kMaxHarmonics>& a) {
    std::int64_t total = 0;
    for (std::int64_t x : a) total += x < 0 ? -x : x;
    return total;
}

}  // namespace

void UpdateFilters(SynthBuild& b, double t, bool end) { UpdateFilters(b, b.AllVoices(), t, end); }

// Version numbers save copying whole amplitude arrays: filteredVersion rises when the filtered
// spectrum changes, and amp0Version and amp1Version tell which spectrum each end of the block
// holds. Version 0 means none yet.
void UpdateFilters(SynthBuild& b, VoiceSpan span, double t, bool end, BlockShares* shares, std::int64_t n) {
    const InstrumentParams& p = b.p;
    FilterRound round(shares, n);
    for (int v = span.first; v <= span.last; ++v) {
        VoiceState& voice = b.Voice(v);
        if (!voice.additive) continue;
        if (!end && t == voice.filterEndTime) {
            if (voice.amp1Version == 0 || voice.amp0Version != voice.amp1Version) {
                voice.amp0 = voice.amp1;
                voice.amp0Version = voice.amp1Version;
                voice.amp0Total = voice.amp1Total;
            }
            continue;
        }
        if (end) voice.filterEndTime = t;
        const std::uint8_t* filter = p.VoiceFilter[v - 1];
        const double e = round.Level(p, v, t);
        // The level e moves each point from its first setting towards its second: from 20 to 100
        // at e = 64 gives (20 x 192 + 100 x 64) / 256 = 40.
        const double c1 = (filter[FilterBytes::kFirstFrom] * (256.0 - e) + filter[FilterBytes::kFirstTo] * e) / 256.0;
        const double c2 = (filter[FilterBytes::kSecondFrom] * (256.0 - e) + filter[FilterBytes::kSecondTo] * e) / 256.0;
        // Only c1 and c2 are watched. Once a spectrum exists, the working amplitudes, shape and
        // strength have to stay fixed, as a change to them goes unnoticed while both points stay
        // put.
        if (voice.filteredVersion == 0 || !(SameBits(c1, voice.filterC1) && SameBits(c2, voice.filterC2))) {
            // The filter moved: new gains, and amplitudes that may be new.
            const auto& amps = b.amplitudes[static_cast<std::size_t>(v - 1)];
            const auto& fresh = round.Amplitudes(filter[FilterBytes::kShape], filter[FilterBytes::kStrength], c1, c2, amps);
            // Moved points can still round to the same amplitudes; the version then stays, and the
            // copies below are saved.
            if (voice.filteredVersion == 0 || fresh != voice.filtered) {
                voice.filtered = fresh;
                voice.filteredTotal = MagnitudeSum(fresh);
                ++voice.filteredVersion;
            }
            voice.filterC1 = c1;
            voice.filterC2 = c2;
        }
        auto& version = end ? voice.amp1Version : voice.amp0Version;
        if (version != voice.filteredVersion) {
            (end ? voice.amp1 : voice.amp0) = voice.filtered;
            (end ? voice.amp1Total : voice.amp0Total) = voice.filteredTotal;
            version = voice.filteredVersion;
        }
    }
}

// Type 1 scales the curve level, so level 27 and scale 10 give 27 / 2.7 x 10 = 100; type 2 takes
// it as it is.
std::int64_t TransformDepth(const SynthBuild& b, int v, double t) {
    const InstrumentParams& p = b.p;
    const double y = EvaluateEnvelope(TransformEnvelope(p, v), 5.0, t);
    switch (p.TransformType[v - 1]) {
        case 1: return RoundToInt(y / 2.7 * p.TransformScale[v - 1]);
        case 2: return RoundToInt(y);
        default: return 0;
    }
}

void StepDoubleAttackClock(SynthBuild& b, std::array<double, kBlockSize>& clock,
                           std::array<bool, kBlockSize>& running) {
    StepDoubleAttackClock(b.anyDoubleAttack, b.k.rate, b.doubleAttackClock, b.doubleAttackRunning, clock, running);
}

void StepDoubleAttackClock(bool anyDoubleAttack, double rate, double& tau, bool& stage,
                           std::array<double, kBlockSize>& clock, std::array<bool, kBlockSize>& running) {
    for (int j = 0; j < kBlockSize; ++j) {
        if (anyDoubleAttack && stage) {
            // The step is j / 128 of a sample period, so it is nothing at j = 0 and grows through
            // the block. tau and stage persist between calls, so blocks must be stepped in order.
            tau = tau + j / (128.0 * rate);
            // Ends the stage at 0.2 s. The same sample already reports it as over, and from then
            // on tau stands still.
            if (500.0 * tau >= 100.0) stage = false;
        }
        clock[static_cast<std::size_t>(j)] = tau;
        running[static_cast<std::size_t>(j)] = stage;
    }
}

// An attack of 65535 gives T just under 0.1 s. The lower limit of 1 keeps rate_ finite, and time_
// has to be declared before rate_, because members are initialised in the order of declaration.
DoubleAttack::DoubleAttack(int attack, int depth)
    : time_((attack < 1 ? 1 : attack) / 655360.0), rate_(1.0 / time_), depth_(depth / 65536.0) {}

double DoubleAttack::Gain(double tau) const {
    // The gain falls over T, climbs back in the last 2 ms of it, then fades to 0 at 2 T. With T =
    // 0.1 and p = 0.5 it is 0.75 at 0.05, 0.51 at 0.098, near 1.01 just before 0.1, 1 at 0.1 and 0
    // at 0.2. Past 2 T it would turn negative, so Ends has to be asked first.
    double g = 0.0;
    if (tau < time_) g = 1.0 - tau * rate_;
    if (time_ - 0.002 < tau && tau < time_) g = 0.002 * rate_ + (tau - time_ + 0.002) / 0.002;
    g = g * depth_ + 1.0 - depth_;
    if (tau >= time_) g = 2.0 - tau * rate_;
    return g;
}

bool TimedTremoloOn(const InstrumentParams& p) {
    return p.GlobalTremolo[TremoloBytes::kDepth] != 0 && p.GlobalTremolo[TremoloBytes::kDuration] != 0;
}

std::int64_t TimedTremolo(SynthBuild& b, int j, std::int64_t x) {
    const InstrumentParams& p = b.p;
    if (!b.timedTremoloRunning || !TimedTremoloOn(p)) return x;
    // The clock advances with each call while it runs, so the samples must come once each and in
    // order, with j their position in the block.
    b.timedTremoloClock = b.timedTremoloClock + j / (128.0 * b.k.rate);
    const double duration = p.GlobalTremolo[TremoloBytes::kDuration] / 256.0;
    // Once over it stays off. The tremolo has faded out by then, so x passes unchanged without a
    // jump.
    if (b.timedTremoloClock >= duration) {
        b.timedTremoloRunning = false;
        return x;
    }
    const double theta = b.timedTremoloClock;
    const double u = theta / duration;
    const int q = p.GlobalTremolo[TremoloBytes::kDepth];
    const double g =
        TremoloGain(q, std::cos(8.0 * kPi * TremoloRateHz(p.GlobalTremolo[TremoloBytes::kRate]) * theta));
    // Blends from the full tremolo to none as u goes from 0 to 1: g = 0.6 at u = 0.25 gives 0.6 x
    // 0.75 + 0.25 = 0.7.
    return RoundToInt64(static_cast<double>(x) * (g * (1.0 - u) + u));
}
