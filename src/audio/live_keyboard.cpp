/*
 * Joins a Player to one of three outputs (JACK, an ALSA PCM or the sound device) and to MIDI
 * input. Keyboard::Start picks the output, makes the player at that output's rate and attaches it
 * to small adapters that the output and MIDI threads call. An adapter's player pointer may be
 * null, so those threads can run before a player exists or while it is swapped: the sound adapters
 * then give silence and the MIDI sink drops messages. Before a player is destroyed, the threads
 * that use it must be stopped or the adapters detached.
 */
#include "audio/live_keyboard.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "audio/live_backend.h"
#include "audio/live_module.h"
#include "audio/midi_connector.h"
#include "audio/midi_ports.h"
#include "player/player.h"

namespace {

constexpr const char* kClientName = "kavrilon";

// MIDI from the sequencer's threads (one per connected source) into the
// player's single-producer queue: the threads take turns here, never the
// audio thread.
class QueueSink : public MidiSink {
public:
    // Takes the same mutex as Midi, so once Attach(nullptr) returns no MIDI thread is still
    // pushing into the old player.
    void Attach(Player* player) {
        std::lock_guard<std::mutex> lock(mutex_);
        player_ = player;
    }
    void Midi(const std::uint8_t* bytes, std::size_t size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (player_ != nullptr) player_->Queue().Push(bytes, size);
    }

private:
    std::mutex mutex_;
    Player* player_ = nullptr;
};

// The JACK cycle: the player renders up to each event's frame, takes the
// event, and goes on, so every note starts on its own frame. Silent until a
// player is attached (the server's rate is known only once the client runs).
class PlayerCycle : public JackProcess {
public:
    // The MIDI flag is stored before the player's release store, so a cycle that sees the player
    // through its acquire load sees the flag that belongs to it.
    void Attach(Player* player, bool midi) {
        midi_.store(midi, std::memory_order_relaxed);
        player_.store(player, std::memory_order_release);
    }
    void Cycle(float* out, std::size_t frames, const JackMidiEvents& events) override {
        Player* p = player_.load(std::memory_order_acquire);
        if (p == nullptr) {
            std::fill(out, out + frames, 0.0f);
            return;
        }
        std::size_t done = 0;
        const std::size_t count = midi_.load(std::memory_order_relaxed) ? events.Count() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* bytes = nullptr;
            std::size_t size = 0;
            std::uint32_t frame = 0;
            if (!events.Get(i, bytes, size, frame)) continue;
            // A frame past the cycle is clamped to its end, and an event at or before done renders
            // nothing first. With 256 frames and events at 64, 64 and 300: 64 samples, two
            // messages, 192 samples, the third message, and nothing left after the loop.
            const std::size_t at = std::min<std::size_t>(frame, frames);
            if (at > done) {
                p->Process(out + done, at - done);
                done = at;
            }
            p->Midi(bytes, size);
        }
        if (frames > done) p->Process(out + done, frames - done);
    }

private:
    std::atomic<Player*> player_{nullptr};
    std::atomic<bool> midi_{false};
};

// What a sound output pulls from: the player's sound, silence while none is
// attached (while it is swapped, or until the device's rate is known).
template <class Source>
class AttachedPlayer : public Source {
public:
    // Does not wait for a Fill that is already running: a caller about to destroy the old player
    // must keep the audio thread out itself, as SetRate does with the device lock.
    void Attach(Player* player) { player_.store(player, std::memory_order_release); }
    void Fill(float* out, std::size_t frames) override {
        Player* p = player_.load(std::memory_order_acquire);
        if (p != nullptr) {
            p->Process(out, frames);
        } else {
            std::fill(out, out + frames, 0.0f);
        }
    }

private:
    std::atomic<Player*> player_{nullptr};
};

// The device's stream, and the ALSA PCM's thread.
using PlayerStream = AttachedPlayer<SoundStream>;
using PcmPlayer = AttachedPlayer<PcmSource>;

void Say(const LiveOptions& o, const std::string& line) {
    if (o.say) o.say(line);
}

class Keyboard : public LiveKeyboard {
public:
    explicit Keyboard(const LiveOptions& options) : options_(options) {}

    // The order matters: the connector's thread calls into alsa_ or jack_ through raw pointers, so
    // it ends first. The MIDI input and the outputs then close while the sink, the adapters and
    // the player they use still exist; those go with the members afterwards.
    ~Keyboard() override {
        connector_.reset();
        alsa_.reset();
        jack_.reset();
        pcm_.reset();
        cycle_.Attach(nullptr, false);
        if (device_ != nullptr) device_->StopStream();
        sink_.Attach(nullptr);
    }

    // Opens the output and MIDI; false after its line when no output opens.
    bool Start(int rate, SoundDevice* device) {
        std::string error;
        LiveBackend* backend = nullptr;
        const bool alsaPcm = options_.alsaPcm && !options_.jack;
        // The module is opened only when something needs it: the sound device with MIDI "none"
        // runs without it. If it fails to load, the sound device can still play, while JACK and
        // the ALSA PCM cannot start.
        if (options_.jack || alsaPcm || !MidiSwitchedOff(options_.midiIn)) {
            backend = OpenLiveBackend(error);
            if (backend == nullptr) Say(options_, "no live MIDI, JACK or ALSA output: " + error);
        }
        if (options_.jack) return backend != nullptr && StartJack(*backend);
        if (alsaPcm) return backend != nullptr && StartAlsaPcm(*backend, rate);
        if (device == nullptr) return false;
        player_ = MakeLivePlayer(rate, options_.polyphony);
        if (backend != nullptr) StartAlsa(*backend);
        // Tested before StartStream, so the device is not started for a keyboard that has no MIDI.
        if (options_.needMidi && !midi_) return false;
        stream_.Attach(player_.get());
        if (!device->StartStream(rate, options_.bufferFrames, stream_)) {
            Say(options_, "no sound output for the live keyboard");
            return false;
        }
        // Set only once the stream runs: the destructor stops the stream, and SetRate acts, only
        // when device_ is set.
        device_ = device;
        rate_ = rate;
        return true;
    }

    void SetState(InstrumentStatePtr state) override {
        {
            // Kept so that SetRate can hand the current instrument to the player it makes.
            std::lock_guard<std::mutex> lock(stateMutex_);
            state_ = state;
        }
        player_->SetState(std::move(state));
    }

    Player& ThePlayer() override { return *player_; }
    int Rate() const override { return rate_; }
    bool HasMidi() const override { return midi_; }

    // Replaces the player, since its rate is fixed when it is made. A reference from ThePlayer
    // does not survive this call, and MIDI that arrives during the swap is dropped.
    void SetRate(int rate) override {
        if (jack_ || pcm_ || device_ == nullptr || rate == rate_) return;
        {
            // Not while the device's thread is in the old player.
            SoundDeviceLock lock(*device_);
            stream_.Attach(nullptr);
        }
        // MIDI is detached as well before the assignment below destroys the old player.
        sink_.Attach(nullptr);
        player_ = MakeLivePlayer(rate, options_.polyphony);
        InstrumentStatePtr state;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            state = state_;
        }
        if (state) player_->SetState(state);
        sink_.Attach(player_.get());
        rate_ = rate;
        // The stream restarts while still detached, so it gives silence until the new player is
        // attached below.
        device_->StartStream(rate, options_.bufferFrames, stream_);
        stream_.Attach(player_.get());
    }

    bool Check() override {
        if (pcm_) return CheckPcm();
        if (!jack_) return true;
        if (!jack_->ServerGone()) return true;
        if (!saidGone_) Say(options_, "the JACK server went away; the live keyboard is silent");
        saidGone_ = true;
        return false;
    }

private:
    bool StartAlsaPcm(LiveBackend& backend, int rate) {
        std::string error;
        // Opened before there is a player, because the player needs the rate the device really
        // took: asked for 48000 and given 44100, both rate_ and the player use 44100. Until the
        // Attach below, the PCM's thread pulls silence.
        pcm_ = backend.OpenAlsaPcm(AlsaPcmName(), rate, static_cast<std::size_t>(options_.bufferFrames), pcmPlayer_, error);
        if (!pcm_) {
            Say(options_, "no sound output: " + error);
            return false;
        }
        rate_ = pcm_->SampleRate();
        player_ = MakeLivePlayer(rate_, options_.polyphony);
        StartAlsa(backend);
        if (options_.needMidi && !midi_) return false;
        pcmPlayer_.Attach(player_.get());
        return true;
    }

    // Returns false on every call after a failure, but saidGone_ lets the line through once.
    bool CheckPcm() {
        const std::string failure = pcm_->Failure();
        if (failure.empty()) return true;
        if (!saidGone_) Say(options_, failure + "; the live keyboard is silent");
        saidGone_ = true;
        return false;
    }

    bool StartJack(LiveBackend& backend) {
        std::string error;
        jack_ = backend.OpenJack(kClientName, cycle_, error);
        if (!jack_) {
            Say(options_, "no JACK: " + error);
            return false;
        }
        rate_ = jack_->SampleRate();
        player_ = MakeLivePlayer(rate_, options_.polyphony);
        midi_ = !MidiSwitchedOff(options_.midiIn);
        cycle_.Attach(player_.get(), midi_);
        if (midi_) {
            // The connector's functions hold this raw pointer, so jack_ must outlive connector_.
            JackClient* j = jack_.get();
            // The client part of the port name, "kavrilon" from "kavrilon:midi_in", read from the
            // running client so that the connector leaves out the program's own ports under the
            // name actually in use.
            const std::string own = j->MidiPortName().substr(0, j->MidiPortName().find(':'));
            MidiSourceAccess access{[j] { return j->MidiSources(); },
                                    [j](const std::string& s) { return j->ConnectMidi(s); }, {}};
            connector_ = std::make_unique<MidiConnector>(access, options_.midiIn, own, Reporter());
        }
        return true;
    }

    void StartAlsa(LiveBackend& backend) {
        if (MidiSwitchedOff(options_.midiIn)) return;
        std::string error;
        // Attached before the input opens, so the first message already finds the player.
        sink_.Attach(player_.get());
        alsa_ = backend.OpenAlsaMidi(kClientName, sink_, error);
        if (!alsa_) {
            Say(options_, "no MIDI input: " + error);
            return;
        }
        // Means that the sequencer opened, not that a source is connected: sources may appear
        // later.
        midi_ = true;
        AlsaMidiInput* in = alsa_.get();
        MidiSourceAccess access{[in] { return in->Sources(); },
                                [in](const std::string& s) {
                                    // The reason is dropped: a source that fails is tried again at
                                    // the connector's next look, and a line each time would flood
                                    // the user.
                                    std::string why;
                                    return in->Connect(s, why);
                                },
                                [in](const std::string& s) { in->Disconnect(s); }};
        connector_ = std::make_unique<MidiConnector>(access, options_.midiIn, kClientName, Reporter());
    }

    std::function<void(const std::string&)> Reporter() {
        if (!options_.reportSources) return {};
        // The returned function owns a copy of the options, so it does not depend on this object
        // when the connector's thread calls it.
        const LiveOptions o = options_;
        return [o](const std::string& s) { Say(o, "MIDI from " + s); };
    }

    LiveOptions options_;
    SoundDevice* device_ = nullptr;
    // Declared before the adapters and outputs, so it is destroyed after them.
    std::unique_ptr<Player> player_;
    PlayerStream stream_;
    QueueSink sink_;
    PlayerCycle cycle_;
    PcmPlayer pcmPlayer_;
    std::unique_ptr<AlsaPcmOutput> pcm_;
    std::unique_ptr<JackClient> jack_;
    std::unique_ptr<AlsaMidiInput> alsa_;
    std::unique_ptr<MidiConnector> connector_;
    std::mutex stateMutex_;
    InstrumentStatePtr state_;
    int rate_ = 0;
    bool midi_ = false;
    bool saidGone_ = false;
};

}  // namespace

LiveKeyboard::~LiveKeyboard() = default;

std::unique_ptr<LiveKeyboard> LiveKeyboard::Open(const LiveOptions& options, int rate, SoundDevice* device) {
    auto keyboard = std::make_unique<Keyboard>(options);
    // When Start fails, the destructor closes whatever it had already opened.
    if (!keyboard->Start(rate, device)) return nullptr;
    return keyboard;
}

std::string AlsaPcmName() {
    const char* named = std::getenv("KAVRILON_ALSA_PCM");
    // A variable set to "" counts as not set.
    return named != nullptr && *named != '\0' ? named : "default";
}

std::unique_ptr<Player> MakeLivePlayer(int rate, int polyphony) {
    PlayerConfig config;
    config.sampleRate = rate;
    config.polyphony = polyphony;
    return std::make_unique<Player>(config);
}
