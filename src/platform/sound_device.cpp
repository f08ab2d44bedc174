/*
 * Produces the program's sound through one SDL audio device, or through devices that stay silent
 * or record for tests. The card's samples pass through SoundRing, which plays one half while the
 * other is refilled. SdlSoundDevice runs either a device opened for the card alone or a float
 * stream into which the card is mixed; stream_ tells which. SDL calls back on its own thread, so
 * volume and speaker changes take the device lock. CaptureSoundDevice has no thread: the caller
 * pulls the samples with Pump and PumpStream.
 */
#include "platform/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/alsa_messages.h"
#include "platform/clock.h"
#include "platform/sdl_library.h"

void SoundRing::Reset() {
    bytes_.fill(0);
    position_ = 0;
    // half_ is the half refilled last. With 1 here, the first crossing flips it to 0 and refills
    // the first half, which has just been played, while playback moves into the second.
    half_ = 1;
}

void SoundRing::Play(std::uint8_t* out, std::size_t n, SoundRefill& refill) {
    while (n > 0) {
        // Copies stop at the next half boundary, so a request may take several turns: 10 bytes
        // before a boundary, a request for 30 copies 10, refills that half, then copies 20.
        const std::size_t halfEnd = position_ < kSoundHalfSize ? kSoundHalfSize : kSoundRingSize;
        const std::size_t count = std::min(n, halfEnd - position_);
        std::memcpy(out, bytes_.data() + position_, count);
        out += count;
        n -= count;
        position_ += count;
        if (position_ == halfEnd) {
            half_ ^= 1;
            refill.Refill(bytes_.data() + (half_ == 1 ? kSoundHalfSize : 0), kSoundHalfSize);
            if (position_ == kSoundRingSize) position_ = 0;
        }
    }
}

namespace {

// One output sample of the mixer: the level scales the distance from the
// silent value 128.
std::uint8_t Scaled(std::uint8_t sample, int level) {
    // At level 7 a sample of 255 becomes 128 + 127 * 7 / 15 = 187; level 0 gives 128 for every
    // sample, and level 15 leaves them unchanged.
    return static_cast<std::uint8_t>(128 + (static_cast<int>(sample) - 128) * level / 15);
}

class SdlSoundDevice : public SoundDevice {
public:
    ~SdlSoundDevice() override {
        Stop();
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Available() override {
        if (!Initialise()) return false;
        // Only a success is remembered; after a failure the next call tries the device again.
        if (!answered_) {
            SDL_AudioSpec have;
            const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &Wanted(44100), &have, 0);
            if (probe != 0) {
                SDL_CloseAudioDevice(probe);
                answered_ = true;
            } else {
                ReportSoundOff(SDL_GetError());
            }
        }
        return answered_;
    }

    bool Start(int rate, SoundRefill& refill) override {
        if (stream_ != nullptr) return StartOnStream(rate, refill);
        Stop();
        if (!Initialise()) return false;
        // Set before the device is opened and unpaused, because the callback uses both from then
        // on.
        refill_ = &refill;
        ring_.Reset();
        SDL_AudioSpec have;
        // Allowing no changes makes SDL convert when the hardware differs, so the callback gets
        // exactly the wanted format and have needs no look.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &Wanted(rate), &have, 0);
        if (device_ == 0) {
            ReportSoundOff(SDL_GetError());
            refill_ = nullptr;
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Stop() override {
        // With a stream open only the card's transfer ends; the device stays open for the stream.
        if (stream_ != nullptr) {
            SoundDeviceLock lock(*this);
            refill_ = nullptr;
            return;
        }
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        refill_ = nullptr;
    }

    bool Playing() const override { return stream_ != nullptr ? refill_ != nullptr : device_ != 0; }

    bool StartStream(int rate, int bufferFrames, SoundStream& stream) override {
        // Same rate and buffer size: only the source is swapped, without reopening the device or
        // touching a transfer.
        if (stream_ != nullptr && rate == streamRate_ && static_cast<std::size_t>(bufferFrames) == live_.size()) {
            SoundDeviceLock lock(*this);
            stream_ = &stream;
            return true;
        }
        // A transfer on the stream goes on at the new rate (the card chose it).
        SoundRefill* const keep = stream_ != nullptr ? refill_ : nullptr;
        // One of these two closes whatever device is open: StopStream a stream's, Stop one opened
        // by Start. keep is read first because refill_ is cleared on the way.
        StopStream();
        Stop();
        if (!Initialise()) return false;
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = static_cast<Uint16>(bufferFrames);
        wanted.callback = &SdlSoundDevice::StreamCallback;
        wanted.userdata = this;
        SDL_AudioSpec have;
        // Allocated here, never in the callback.
        mono_.assign(static_cast<std::size_t>(bufferFrames), 128);
        live_.assign(static_cast<std::size_t>(bufferFrames), 0.0f);
        // Mix uses stream_ without a check, so it is set before callbacks can begin; the failure
        // branch clears it again so that Start goes back to opening its own device.
        stream_ = &stream;
        streamRate_ = rate;
        refill_ = keep;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &have, 0);
        if (device_ == 0) {
            stream_ = nullptr;
            refill_ = nullptr;
            streamRate_ = 0;
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void StopStream() override {
        if (stream_ == nullptr) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        stream_ = nullptr;
        refill_ = nullptr;
        streamRate_ = 0;
    }

    int StreamRate() const override { return stream_ != nullptr ? streamRate_ : 0; }

    void SetVolume(SoundVolume volume) override {
        SoundDeviceLock lock(*this);
        volume_ = volume;
    }

    void SetSpeaker(bool on) override {
        SoundDeviceLock lock(*this);
        speaker_ = on;
    }

    void Wait(int ms) override { Delay(ms); }

    void Lock() override {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    void Unlock() override {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }

private:
    bool Initialise() {
        // A failed subsystem start is tried again at the next call; a missing library stays
        // missing for the run.
        if (initialised_) return true;
        if (!SdlLibraryLoaded()) {
            ReportSoundOff("cannot load SDL2: " + SdlLibraryError());
            return false;
        }
        SilenceAlsaMessages();
        initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!initialised_) ReportSoundOff(SDL_GetError());
        return initialised_;
    }

    // The one line of a run without sound (later failures say nothing).
    static void ReportSoundOff(const std::string& why) {
        static bool reported = false;
        if (reported) return;
        reported = true;
        std::fprintf(stderr, "kavrilon: sound is off: no audio output (%s)\n", why.c_str());
    }

    SDL_AudioSpec& Wanted(int rate) {
        wanted_ = SDL_AudioSpec{};
        wanted_.freq = rate;
        wanted_.format = AUDIO_U8;
        wanted_.channels = 2;
        wanted_.samples = 512;
        wanted_.callback = &SdlSoundDevice::Callback;
        wanted_.userdata = this;
        return wanted_;
    }

    // The card's transfer on the open stream, which sets the rate.
    bool StartOnStream(int rate, SoundRefill& refill) {
        if (rate != streamRate_) {
            // The card sets the rate: the stream follows (its owner renders
            // for the new rate when it sees it).
            SoundStream& stream = *stream_;
            refill_ = nullptr;
            // The reference above had to be taken first, since StartStream clears stream_ before
            // reopening. On failure the stream is closed as well.
            if (!StartStream(rate, static_cast<int>(live_.size()), stream)) return false;
        }
        // The ring and its source change together under the lock, so Mix does not play the new
        // refill from an old position.
        SoundDeviceLock lock(*this);
        ring_.Reset();
        refill_ = &refill;
        return true;
    }

    static void StreamCallback(void* self, Uint8* stream, int length) {
        // length is in bytes and a frame is two floats of 4 bytes, so 4096 bytes are 512 frames.
        static_cast<SdlSoundDevice*>(self)->Mix(reinterpret_cast<float*>(stream),
                                                static_cast<std::size_t>(length) / (2 * sizeof(float)));
    }

    // The stream and the card's ring, through the mixer's levels; in pieces
    // of the buffers made at the start.
    void Mix(float* out, std::size_t frames) {
        const std::size_t piece = live_.size();
        // A request larger than the buffers is done in pieces; the test of piece keeps empty
        // buffers from looping forever.
        for (std::size_t done = 0; done < frames && piece > 0;) {
            const std::size_t n = std::min(piece, frames - done);
            stream_->Fill(live_.data(), n);
            if (refill_ != nullptr) ring_.Play(mono_.data(), n, *refill_);
            const float left = static_cast<float>(volume_.left) / 15.0f;
            const float right = static_cast<float>(volume_.right) / 15.0f;
            // With the speaker off the card is muted by a zero gain, yet its ring has still been
            // played above, so refills go on at the same pace. The stream is not muted.
            const float card = refill_ != nullptr && speaker_ ? 1.0f / 128.0f : 0.0f;
            for (std::size_t i = 0; i < n; ++i) {
                // A card sample of 192 adds (192 - 128) / 128 = 0.5; with 0.25 from the stream and
                // level 7 the output is 0.75 * 7 / 15 = 0.35.
                const float s = live_[i] + card * (static_cast<float>(mono_[i]) - 128.0f);
                out[2 * (done + i)] = s * left;
                out[2 * (done + i) + 1] = s * right;
            }
            done += n;
        }
    }

    // The card's side: called by SDL with the device locked.
    static void Callback(void* self, Uint8* stream, int length) {
        static_cast<SdlSoundDevice*>(self)->Fill(stream, static_cast<std::size_t>(length));
    }

    void Fill(std::uint8_t* stream, std::size_t length) {
        const std::size_t frames = length / 2;
        mono_.resize(frames);
        if (refill_ != nullptr) {
            ring_.Play(mono_.data(), frames, *refill_);
        } else {
            std::fill(mono_.begin(), mono_.end(), std::uint8_t{128});
        }
        // Level 0 turns every sample into 128, silence, while the ring keeps moving and refilling.
        const int left = speaker_ ? volume_.left : 0;
        const int right = speaker_ ? volume_.right : 0;
        for (std::size_t i = 0; i < frames; ++i) {
            stream[2 * i] = Scaled(mono_[i], left);
            stream[2 * i + 1] = Scaled(mono_[i], right);
        }
    }

    bool initialised_ = false;
    bool answered_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec wanted_{};
    SoundRing ring_;
    SoundRefill* refill_ = nullptr;
    std::vector<std::uint8_t> mono_;
    std::vector<float> live_;
    SoundStream* stream_ = nullptr;
    int streamRate_ = 0;
    SoundVolume volume_;
    bool speaker_ = false;
};

class SilentSoundDevice : public SoundDevice {
public:
    bool Available() override { return false; }
    bool Start(int, SoundRefill&) override { return false; }
    void Stop() override {}
    bool Playing() const override { return false; }
    void SetVolume(SoundVolume) override {}
    void SetSpeaker(bool) override {}
    // Still takes the time, so a caller pacing itself by Wait runs at the same speed without
    // sound.
    void Wait(int ms) override { Delay(ms); }
    void Lock() override {}
    void Unlock() override {}
};

}  // namespace

std::unique_ptr<SoundDevice> MakeSdlSoundDevice() { return std::make_unique<SdlSoundDevice>(); }

std::unique_ptr<SoundDevice> MakeSilentSoundDevice() { return std::make_unique<SilentSoundDevice>(); }

bool CaptureSoundDevice::Start(int rate, SoundRefill& refill) {
    if (!available_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    ring_.Reset();
    refill_ = &refill;
    rate_ = rate;
    ++starts_;
    events_.push_back("start " + std::to_string(rate));
    return true;
}

void CaptureSoundDevice::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a running transfer is logged, so repeated stops leave one event.
    if (refill_ != nullptr) events_.push_back("stop");
    refill_ = nullptr;
}

void CaptureSoundDevice::SetVolume(SoundVolume volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = volume;
    events_.push_back("volume " + std::to_string(volume.left) + " " + std::to_string(volume.right));
}

void CaptureSoundDevice::SetSpeaker(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    speaker_ = on;
    events_.push_back(on ? "speaker on" : "speaker off");
}

// Only records the wait and returns at once, so tests do not spend the time.
void CaptureSoundDevice::Wait(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back("wait " + std::to_string(ms));
}

bool CaptureSoundDevice::StartStream(int rate, int, SoundStream& stream) {
    if (!available_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = &stream;
    streamRate_ = rate;
    events_.push_back("stream " + std::to_string(rate));
    return true;
}

void CaptureSoundDevice::StopStream() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_ != nullptr) events_.push_back("stream stop");
    stream_ = nullptr;
}

std::vector<float> CaptureSoundDevice::PumpStream(std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_ == nullptr) return {};
    std::vector<float> out(frames);
    stream_->Fill(out.data(), frames);
    return out;
}

std::vector<std::uint8_t> CaptureSoundDevice::Pump(std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refill_ == nullptr) return {};
    std::vector<std::uint8_t> played(n);
    // Refill runs with mutex_ held, so it must not call this device's methods that lock it. The
    // ring keeps its position between calls.
    ring_.Play(played.data(), n, *refill_);
    captured_.insert(captured_.end(), played.begin(), played.end());
    return played;
}
