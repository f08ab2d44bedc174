// The stand-in for the sound card: a 1024-byte ring of 8-bit unsigned mono
// samples played over and over, with an "interrupt" after each 512 bytes that
// refills the half just played. Three devices: the desktop's audio (SDL2), a
// capture device that records the exact byte stream for tests, and none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

inline constexpr std::size_t kSoundRingSize = 1024;
inline constexpr std::size_t kSoundHalfSize = kSoundRingSize / 2;

// The interrupt handler's refill: fills one half of the ring. Runs on the
// device's own thread with the device locked.
class SoundRefill {
public:
    virtual ~SoundRefill() = default;
    virtual void Refill(std::uint8_t* half, std::size_t size) = 0;
};

// The ring as the card plays it: zero-filled at the start of a transfer, the
// half flag 1; after each half played the flag toggles and then names the
// half just played (0: bytes 0..511, 1: bytes 512..1023), which is refilled.
class SoundRing {
public:
    void Reset();
    // Plays n bytes into out, refilling each half as it is passed.
    void Play(std::uint8_t* out, std::size_t n, SoundRefill& refill);
    int HalfFlag() const { return half_; }

private:
    std::array<std::uint8_t, kSoundRingSize> bytes_{};
    std::size_t position_ = 0;
    int half_ = 1;
};

// A continuous source of mono float samples (the live keyboard), filled on
// the device's thread beside the card's ring. Must be real-time safe.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // Writes frames samples (overwriting).
    virtual void Fill(float* out, std::size_t frames) = 0;
};

// Output level of the card's mixer, 0..15 for each side.
struct SoundVolume {
    int left = 15;
    int right = 15;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Whether an output can play at all (the card answers its reset).
    virtual bool Available() = 0;
    // Starts playing the ring at `rate` samples per second, refilled by
    // `refill` (which must outlive the transfer). False when no output opens.
    virtual bool Start(int rate, SoundRefill& refill) = 0;
    // Stops the transfer; no refill runs once it returns. Harmless when stopped.
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    virtual void SetVolume(SoundVolume volume) = 0;
    virtual void SetSpeaker(bool on) = 0;
    // Waits ms milliseconds while the transfer goes on.
    virtual void Wait(int ms) = 0;
    // Guards the state the refill shares with the main loop.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;

    // Keeps the output open at `rate` with a buffer of about bufferFrames,
    // playing the stream continuously, mixed with the card's ring while a
    // transfer runs (the card then plays at the stream's rate). False when
    // the device has no such output. The stream must outlive it.
    virtual bool StartStream(int rate, int bufferFrames, SoundStream& stream) {
        (void)rate, (void)bufferFrames, (void)stream;
        return false;
    }
    // Ends the stream; no Fill runs once it returns. Harmless without one.
    virtual void StopStream() {}
    // The stream's rate, 0 without a stream.
    virtual int StreamRate() const { return 0; }
};

// Scoped lock of a device.
class SoundDeviceLock {
public:
    explicit SoundDeviceLock(SoundDevice& device) : device_(device) { device_.Lock(); }
    ~SoundDeviceLock() { device_.Unlock(); }
    SoundDeviceLock(const SoundDeviceLock&) = delete;
    SoundDeviceLock& operator=(const SoundDeviceLock&) = delete;

private:
    SoundDevice& device_;
};

// The desktop's audio through SDL2 (its audio subsystem only, independent of
// the window). Plays unsigned 8-bit stereo at the requested rate, the mixer
// level applied per side; silent while the speaker is off.
std::unique_ptr<SoundDevice> MakeSdlSoundDevice();

// No output at all: never available, so every start does nothing.
std::unique_ptr<SoundDevice> MakeSilentSoundDevice();

// Records what the card would play instead of playing it. Nothing moves on
// its own: Pump(n) plays the next n bytes of the ring, as the card would.
class CaptureSoundDevice : public SoundDevice {
public:
    explicit CaptureSoundDevice(bool available = true) : available_(available) {}

    bool Available() override { return available_; }
    bool Start(int rate, SoundRefill& refill) override;
    void Stop() override;
    bool Playing() const override { return refill_ != nullptr; }
    void SetVolume(SoundVolume volume) override;
    void SetSpeaker(bool on) override;
    void Wait(int ms) override;
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }

    // Plays n bytes when a transfer runs (nothing otherwise); returns them.
    std::vector<std::uint8_t> Pump(std::size_t n);

    bool StartStream(int rate, int bufferFrames, SoundStream& stream) override;
    void StopStream() override;
    int StreamRate() const override { return stream_ != nullptr ? streamRate_ : 0; }
    // The stream's next frames (empty without a stream).
    std::vector<float> PumpStream(std::size_t frames);

    // Every byte played since the device was made or last cleared.
    const std::vector<std::uint8_t>& Captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }
    int Rate() const { return rate_; }
    int Starts() const { return starts_; }
    bool SpeakerOn() const { return speaker_; }
    SoundVolume Volume() const { return volume_; }
    int HalfFlag() const { return ring_.HalfFlag(); }
    // What happened to the card, in order: "start 44100", "stop",
    // "volume L R", "speaker on", "wait 70".
    const std::vector<std::string>& Events() const { return events_; }

private:
    bool available_;
    std::mutex mutex_;
    SoundRing ring_;
    SoundRefill* refill_ = nullptr;
    SoundStream* stream_ = nullptr;
    int streamRate_ = 0;
    std::vector<std::uint8_t> captured_;
    std::vector<std::string> events_;
    int rate_ = 0;
    int starts_ = 0;
    bool speaker_ = false;
    SoundVolume volume_;
};
