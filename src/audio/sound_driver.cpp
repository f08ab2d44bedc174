/*
 * Plays one of two sources through a sound device by sending it the command bytes of a sound card.
 * A start prepares its source under the device lock, then StartCard resets the card and writes the
 * DSP bytes, the last of which starts the device. From then on the device calls Refill, which
 * picks the source by the handler. StopPlayback halts the transfer, clears the handler and closes
 * the preview file. The single Card object holds the state these steps share, so a new source
 * needs a stop before its start.
 */
#include "audio/sound_driver.h"

#include <array>
#include <memory>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/settings.h"
#include "synth/sample_playback.h"

namespace {

// Selects what Refill writes; with None it leaves the buffer as it is.
enum class Handler { None, Test, Preview };

// The part of the interrupt handler that refills the half just played.
class CardRefill : public SoundRefill {
public:
    void Refill(std::uint8_t* half, std::size_t size) override;
};

// The card and the state its interrupt shares with the main loop. The
// oscillators, the waveform and the preview reader are touched only with the
// device locked.
struct Card {
    std::unique_ptr<SoundDevice> device;
    CardRefill refill;
    Handler handler = Handler::None;
    bool active = false;
    bool previewOpen = false;
    int portChoice = 2;
    int port = 0x220;
    int irqLine = 0;
    std::int32_t rate = 44100;
    std::uint8_t timeConstant = 0;
    // The volume register needs a level from the beginning, because StartCard saves and restores
    // whatever it finds there.
    std::array<std::uint8_t, 256> mixer = [] {
        std::array<std::uint8_t, 256> m{};
        m[kVolumeRegister] = kStartVolume;
        return m;
    }();
    // DSP command being received and its arguments so far.
    std::uint8_t command = 0;
    // While this is above zero, DspWrite takes the next byte as an argument and not as a command.
    int argumentsLeft = 0;
    TestOscillators oscillators;
    TestWaveform wave{};
    SamplePlayback reader;
};

Card& TheCard() {
    static Card card;
    return card;
}

SoundDevice& Device() {
    Card& card = TheCard();
    // Made at first use, and again after ShutdownSound has released it.
    if (!card.device) card.device = MakeSdlSoundDevice();
    return *card.device;
}

void CardRefill::Refill(std::uint8_t* half, std::size_t size) {
    Card& card = TheCard();
    if (card.handler == Handler::Test) {
        TestFill(card.oscillators, card.wave, half, size);
    } else if (card.handler == Handler::Preview) {
        // Adding 128 moves the reader's zero level to the middle of the unsigned range, so 0
        // becomes 128.
        for (std::size_t k = 0; k < size; ++k)
            half[k] = static_cast<std::uint8_t>(card.reader.NextPlaybackByte() + 128);
    }
}

int ArgumentCount(std::uint8_t command) {
    switch (command) {
        case kDspSetTimeConstant: return 1;
        case kDspSetBlockSize: return 2;
        // A command not listed here takes no argument, so DspWrite runs it at once.
        default: return 0;
    }
}

// A command whose arguments are complete.
void RunDspCommand(std::uint8_t command) {
    Card& card = TheCard();
    switch (command) {
        // The device gets the rate in Hz, not the time constant, so card.rate must be set before
        // this command is sent.
        case kDspAutoInitOutput: Device().Start(card.rate, card.refill); break;
        case kDspHaltDma: Device().Stop(); break;
        case kDspSpeakerOn: Device().SetSpeaker(true); break;
        case kDspSpeakerOff: Device().SetSpeaker(false); break;
        default: break;
    }
}

void ApplyVolume(std::uint8_t value) {
    // The high nibble is the left level and the low nibble the right: 0xCC gives 12 and 12.
    Device().SetVolume(SoundVolume{value >> 4, value & 0x0F});
}

// The common part of both starts, after the source was (re)initialised.
void StartCard(Handler handler) {
    Card& card = TheCard();
    card.portChoice = gSettings.SbPortChoice;
    card.port = SbPortBase(card.portChoice);
    card.irqLine = SbIrqLine(gSettings.SbIrqChoice);
    // A playing card keeps its handler and rate; only the port and line fields above are
    // refreshed.
    if (card.active) return;
    if (!DspReset(card.portChoice)) return;
    card.active = true;
    // Set before the transfer starts, since Refill reads it to find its source.
    card.handler = handler;
    card.rate = gSettings.SampleRate;
    card.timeConstant = TimeConstant(card.rate);
    DspWrite(kDspSpeakerOn);
    // The level is kept while the output is muted for the start; both ways out below must write it
    // back.
    const std::uint8_t saved = MixerRead(kVolumeRegister);
    MixerWrite(kVolumeRegister, 0);
    DspWrite(kDspSetTimeConstant);
    DspWrite(card.timeConstant);
    DspWrite(kDspSetBlockSize);
    // The card expects the block size less one, low byte first. The second byte completes the
    // command.
    DspWrite(static_cast<std::uint8_t>((kSoundHalfSize - 1) & 0xFF));
    DspWrite(static_cast<std::uint8_t>((kSoundHalfSize - 1) >> 8));
    DspWrite(kDspAutoInitOutput);
    if (!Device().Playing()) {
        // The output would not open after all: as a card that never answered.
        card.active = false;
        card.handler = Handler::None;
        MixerWrite(kVolumeRegister, saved);
        return;
    }
    // The transfer begins with the zero-filled ring; the muted output covers it.
    Device().Wait(70);
    MixerWrite(kVolumeRegister, saved);
}

void ClosePreviewSource() {
    Card& card = TheCard();
    // A refill may be reading from the file, so it is closed only under the lock.
    SoundDeviceLock lock(Device());
    card.reader.CloseSampleFile();
    card.previewOpen = false;
}

}  // namespace

int SbPortBase(int portChoice) { return 0x200 + 0x10 * portChoice; }

int SbIrqLine(int irqChoice) { return irqChoice + 2; }

std::uint8_t TimeConstant(std::int32_t rate) {
    // Keeps a zero rate out of the division. For 44100 the quotient is 22 and the result 234.
    if (rate <= 0) return 0;
    return static_cast<std::uint8_t>((256 - 1000000 / rate) & 0xFF);
}

bool DspReset(int portChoice) {
    Card& card = TheCard();
    card.portChoice = portChoice;
    // Drops a half-received command, so that the next byte written is read as a command again.
    card.argumentsLeft = 0;
    Device().Stop();
    Device().SetSpeaker(false);
    return Device().Available();
}

void DspWrite(std::uint8_t value) {
    Card& card = TheCard();
    if (card.argumentsLeft > 0) {
        // Of the arguments only the time constant is kept; the block size bytes are just counted.
        if (card.command == kDspSetTimeConstant) card.timeConstant = value;
        if (--card.argumentsLeft == 0) RunDspCommand(card.command);
        return;
    }
    card.command = value;
    card.argumentsLeft = ArgumentCount(value);
    if (card.argumentsLeft == 0) RunDspCommand(value);
}

void MixerWrite(std::uint8_t reg, std::uint8_t value) {
    TheCard().mixer[reg] = value;
    // Only the volume register acts on the device; the others merely hold their value for
    // MixerRead.
    if (reg == kVolumeRegister) ApplyVolume(value);
}

std::uint8_t MixerRead(std::uint8_t reg) { return TheCard().mixer[reg]; }

void StartPreview(const std::string& path) {
    Card& card = TheCard();
    {
        // The lock guards the exchange of the file against a refill and ends before StartCard
        // sends its commands.
        SoundDeviceLock lock(Device());
        card.previewOpen = card.reader.OpenSampleForPlayback(path);
    }
    StartCard(Handler::Preview);
}

void StartTest() {
    Card& card = TheCard();
    {
        SoundDeviceLock lock(Device());
        // Both oscillators restart from entry 0, in step with each other; RecomputeTestIncrements
        // leaves the phases alone instead.
        card.oscillators.phase[0] = {};
        card.oscillators.phase[1] = {};
        SetTestIncrements(card.oscillators, NoteToFrequency(gParams.Note), gSettings.SampleRate,
                          gSettings.TestChorus);
    }
    StartCard(Handler::Test);
}

void StopPlayback() {
    Card& card = TheCard();
    if (card.active) {
        // The commands go out while active is still set, and the handler is cleared only after the
        // transfer was halted.
        DspWrite(kDspHaltDma);
        DspWrite(kDspSpeakerOff);
        card.handler = Handler::None;
        DspReset(card.portChoice);
        card.active = false;
    }
    // Outside the condition because StartPreview opens its file even when no card answers, and
    // that file must be closed too.
    ClosePreviewSource();
}

bool ToggleTestTone() {
    if (SoundPlaying()) {
        StopPlayback();
    } else {
        StartTest();
    }
    // Asked anew, because StartTest leaves the card inactive when the device cannot play.
    return SoundPlaying();
}

void RecomputeTestIncrements() {
    Card& card = TheCard();
    // With the lock held, no refill can mix one old increment with one new one.
    SoundDeviceLock lock(Device());
    SetTestIncrements(card.oscillators, NoteToFrequency(gParams.Note), gSettings.SampleRate,
                      gSettings.TestChorus);
}

void SetTestWaveform(const TestWaveform& wave) {
    SoundDeviceLock lock(Device());
    TheCard().wave = wave;
}

TestWaveform CurrentTestWaveform() {
    SoundDeviceLock lock(Device());
    return TheCard().wave;
}

SoundCardStatus CurrentSoundCardStatus() {
    Card& card = TheCard();
    // Keeps refills out during the copy, so the oscillators and the end flag belong to the same
    // moment.
    SoundDeviceLock lock(Device());
    SoundCardStatus s;
    s.active = card.active;
    s.testTone = card.active && card.handler == Handler::Test;
    s.previewOpen = card.previewOpen;
    s.previewEnded = card.reader.PlaybackEnded();
    s.port = card.port;
    s.irqLine = card.irqLine;
    s.timeConstant = card.timeConstant;
    s.oscillators = card.oscillators;
    return s;
}

bool SoundPlaying() { return TheCard().active; }

SoundDevice& InstallSoundDevice(std::unique_ptr<SoundDevice> device) {
    // Must come first, so that the halt still reaches the old device.
    StopPlayback();
    Card& card = TheCard();
    card.device = std::move(device);
    Device().SetSpeaker(false);
    // The new device knows nothing of the mixer, so the stored level is sent to it again. If a
    // null pointer was passed, Device() has made the desktop's audio by now.
    ApplyVolume(card.mixer[kVolumeRegister]);
    return Device();
}

SoundDevice& ActiveSoundDevice() { return Device(); }

void ShutdownSound() {
    StopPlayback();
    TheCard().device.reset();
}

void ResetSoundCard() {
    ShutdownSound();  // no device, so no refill runs while the card is rebuilt
    Card& card = TheCard();
    // Rebuilt at the same address, so references from TheCard stay valid. The two calls belong
    // together: the static object is destroyed once more at program end.
    std::destroy_at(&card);
    std::construct_at(&card);
}
