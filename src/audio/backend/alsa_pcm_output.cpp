// The ALSA PCM side of the module: a playback device ("default" reaches
// PipeWire or PulseAudio on a desktop through ALSA's plug-ins) written one
// period at a time from a thread of its own, in the first of float and S16,
// mono and stereo that the device takes.
#include <alsa/asoundlib.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/backend/backend_parts.h"

namespace {

// ALSA's library writes its complaints (no card, an unknown PCM) to stderr;
// the program says it once, in its own words.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::string Reason(const std::string& what, int err) { return what + ": " + snd_strerror(err); }

struct PcmSetup {
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT;
    unsigned channels = 1;
    unsigned rate = 0;
    snd_pcm_uframes_t period = 0;
};

// Sets the first format and channel count the device takes, the rate and the
// period (three periods in the device's buffer); "" or the reason.
std::string Configure(snd_pcm_t* pcm, int rate, std::size_t periodFrames, PcmSetup& setup) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0) return Reason("no configuration", err);
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return Reason("no interleaved access", err);
    const snd_pcm_format_t formats[] = {SND_PCM_FORMAT_FLOAT, SND_PCM_FORMAT_S16};
    const auto format = std::find_if(std::begin(formats), std::end(formats),
                                     [&](snd_pcm_format_t f) { return snd_pcm_hw_params_test_format(pcm, hw, f) == 0; });
    if (format == std::end(formats)) return "takes neither float nor 16-bit samples";
    setup.format = *format;
    snd_pcm_hw_params_set_format(pcm, hw, setup.format);
    setup.channels = snd_pcm_hw_params_test_channels(pcm, hw, 1) == 0 ? 1 : 2;
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, setup.channels)) < 0) return Reason("neither mono nor stereo", err);
    setup.rate = static_cast<unsigned>(rate);
    if ((err = snd_pcm_hw_params_set_rate_near(pcm, hw, &setup.rate, nullptr)) < 0)
        return Reason("no rate near " + std::to_string(rate), err);
    setup.period = periodFrames;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &setup.period, nullptr);
    snd_pcm_uframes_t buffer = setup.period * 3;
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return Reason("cannot be configured", err);
    snd_pcm_hw_params_get_period_size(hw, &setup.period, nullptr);
    return "";
}

class Output : public AlsaPcmOutput {
public:
    Output(snd_pcm_t* pcm, const PcmSetup& setup, PcmSource& source)
        : pcm_(pcm), setup_(setup), source_(source), mono_(setup.period),
          interleaved_(setup.period * setup.channels * snd_pcm_format_physical_width(setup.format) / 8) {
        thread_ = std::thread([this] { Run(); });
    }

    ~Output() override {
        running_.store(false, std::memory_order_relaxed);
        thread_.join();
        snd_pcm_close(pcm_);
    }

    int SampleRate() const override { return static_cast<int>(setup_.rate); }
    std::size_t PeriodFrames() const override { return setup_.period; }
    std::string Failure() const override {
        if (!failed_.load(std::memory_order_acquire)) return "";
        return failure_;
    }

private:
    // One period after another until the output closes or the device fails.
    // The render part (Fill and the conversion) allocates nothing and makes no
    // system call; snd_pcm_writei is the device's blocking call, the wait for
    // room in its buffer that paces this thread (as JACK's process thread
    // waits for its cycle).
    void Run() {
        RaisePriority();
        while (running_.load(std::memory_order_relaxed)) {
            source_.Fill(mono_.data(), mono_.size());
            Convert();
            if (!Write()) return;
            KeepThePace();
        }
    }

    // A device with no clock of its own (the null or file PCM) takes every
    // period at once and holds none: the thread then waits a period's time,
    // so that it runs at the sound's pace rather than spinning.
    void KeepThePace() {
        snd_pcm_sframes_t queued = 0;
        if (snd_pcm_delay(pcm_, &queued) != 0 || queued > 0) return;
        std::this_thread::sleep_for(std::chrono::microseconds(setup_.period * 1000000 / setup_.rate));
    }

    // Real-time scheduling when the user may have it; the ordinary one else.
    static void RaisePriority() {
        sched_param param{};
        param.sched_priority = 70;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }

    void Convert() {
        const std::size_t frames = mono_.size(), channels = setup_.channels;
        if (setup_.format == SND_PCM_FORMAT_FLOAT) {
            float* out = reinterpret_cast<float*>(interleaved_.data());
            for (std::size_t i = 0; i < frames; ++i)
                for (std::size_t c = 0; c < channels; ++c) out[i * channels + c] = mono_[i];
            return;
        }
        std::int16_t* out = reinterpret_cast<std::int16_t*>(interleaved_.data());
        for (std::size_t i = 0; i < frames; ++i) {
            const float s = std::clamp(mono_[i] * 32768.0f, -32768.0f, 32767.0f);
            const auto v = static_cast<std::int16_t>(std::lrint(s));
            for (std::size_t c = 0; c < channels; ++c) out[i * channels + c] = v;
        }
    }

    // Writes the period, recovering quietly from underruns; false when the
    // device failed for good.
    bool Write() {
        const std::size_t frameBytes = interleaved_.size() / mono_.size();
        snd_pcm_uframes_t done = 0;
        while (done < mono_.size() && running_.load(std::memory_order_relaxed)) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, interleaved_.data() + done * frameBytes, mono_.size() - done);
            if (n >= 0) {
                done += static_cast<snd_pcm_uframes_t>(n);
                continue;
            }
            const int err = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
            if (err < 0) {
                failure_ = Reason("the sound device failed", err);
                failed_.store(true, std::memory_order_release);
                return false;
            }
        }
        return true;
    }

    snd_pcm_t* pcm_;
    PcmSetup setup_;
    PcmSource& source_;
    std::vector<float> mono_;
    std::vector<unsigned char> interleaved_;
    std::atomic<bool> running_{true};
    std::atomic<bool> failed_{false};
    std::string failure_;  // written before failed_ is set, read after
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AlsaPcmOutput> OpenAlsaPcmOutput(const std::string& device, int rate, std::size_t periodFrames,
                                                 PcmSource& source, std::string& error) {
    snd_lib_error_set_handler(&QuietAlsa);
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        error = Reason("ALSA PCM \"" + device + "\"", err);
        return nullptr;
    }
    PcmSetup setup;
    error = Configure(pcm, rate, periodFrames, setup);
    if (error.empty() && setup.period == 0) error = "no period size";
    if (!error.empty()) {
        error = "ALSA PCM \"" + device + "\": " + error;
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<Output>(pcm, setup, source);
}
