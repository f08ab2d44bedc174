/*
 * Joins the key renderer, the voice mixer and the MIDI input into one player, with Player handing
 * its calls to a PlayerCore. A new state is published through an atomic slot while the pool
 * renders its keys. MIDI passed in directly or taken from the queue ends as calls on the mixer,
 * which adds its voices to the output block. Key sets the mixer has finished with travel through a
 * ring to a separate thread that releases them.
 */
#include "player/player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/processors.h"
#include "player/key_map.h"
#include "player/key_priority.h"
#include "player/key_render.h"
#include "player/key_set.h"
#include "player/render_pool.h"
#include "player/spsc_ring.h"
#include "player/voice_mixer.h"

namespace {

PlayerConfig Clamped(PlayerConfig c) {
    c.sampleRate = std::clamp(c.sampleRate, 1000.0, 768000.0);
    c.polyphony = std::clamp(c.polyphony, 1, kMaxPolyphony);
    // With 8 usable cores the default is 7 render threads; with a single core it is still 1.
    if (c.threads <= 0) c.threads = std::max(1, UsableCores() - 1);
    c.releaseSeconds = std::clamp(c.releaseSeconds, kMinReleaseSeconds, kMaxReleaseSeconds);
    c.queueCapacity = std::clamp<std::size_t>(c.queueCapacity, 16, std::size_t{1} << 20);
    return c;
}

VoiceMixerConfig MixerConfig(const PlayerConfig& c) {
    VoiceMixerConfig m;
    m.sampleRate = c.sampleRate;
    m.polyphony = c.polyphony;
    m.releaseSeconds = c.releaseSeconds;
    m.stealSeconds = kStealFadeSeconds;
    m.crossfadeSeconds = kCrossfadeSeconds;
    m.levelRampSeconds = kLevelRampSeconds;
    m.level = c.level;
    return m;
}

}  // namespace

// The player's parts and the thread that releases the key sets the audio
// thread has finished with.
class PlayerCore {
public:
    // Members are built in declaration order, not in the order of this list. The mixer takes
    // references to hints_, incoming_ and retired_, so these stand before it, and reaper_ stands
    // last because its thread uses the mutex, the condition and stop_ as soon as it starts.
    explicit PlayerCore(const PlayerConfig& config)
        : config_(Clamped(config)),
          renderRate_(SampleRateForIndex(RenderRateIndex(config_.sampleRate))),
          queue_(config_.queueCapacity),
          retired_(static_cast<std::size_t>(4 * config_.polyphony + 16)),
          pool_(config_.threads, config_.sampleRate, hints_),
          mixer_(MixerConfig(config_), hints_, incoming_, retired_),
          reaper_([this] { Reap(); }) {}

    ~PlayerCore() {
        {
            std::lock_guard lock(reapMutex_);
            stop_ = true;
        }
        reapWake_.notify_all();
        // The ring allows one consumer, so the reaper must have ended before this thread pops from
        // it.
        reaper_.join();
        DrainRetired();
        mixer_.ReturnSets();
        // A set the audio thread never took still carries the reference meant for it.
        if (KeySet* s = incoming_.exchange(nullptr)) s->Release();
    }

    void SetState(InstrumentStatePtr state) {
        if (!state) return;
        std::lock_guard lock(stateMutex_);
        auto* set = new KeySet(std::move(state));
        // A set starts with one reference, kept by this function until its end. The second must be
        // added before the exchange, since the audio thread may take the set and give it up at
        // once.
        set->AddRef();  // the reference the audio thread takes
        if (KeySet* untaken = incoming_.exchange(set, std::memory_order_acq_rel)) untaken->Release();
        pool_.Render(set);
        set->Release();
        stateCount_.fetch_add(1, std::memory_order_relaxed);
    }

    void Message(const MidiMessage& m) {
        switch (m.Kind()) {
            // Notes outside 24..95 reach the mixer as key -1, and note 60 as key 36. A velocity of
            // 0 is passed on as it is.
            case 0x90: mixer_.NoteOn(KeyOfMidiNote(m.data1), m.data2); break;
            case 0x80: mixer_.NoteOff(KeyOfMidiNote(m.data1)); break;
            case 0xB0: mixer_.Controller(m.data1, m.data2); break;
            default: break;
        }
    }

    void Midi(MidiParser& parser, const std::uint8_t* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (auto m = parser.Feed(bytes[i])) Message(*m);
        }
    }

    void TakeQueue() {
        TimedMidi m;
        // The count is bounded by the capacity, so a producer that keeps pushing during the loop
        // cannot hold up the audio thread.
        for (std::size_t n = queue_.Capacity(); n > 0 && queue_.Pop(m); --n) Midi(queueParser_, m.bytes, m.size);
    }

    PlayerConfig config_;
    double renderRate_;
    PlayHints hints_;
    MidiQueue queue_;
    MidiParser parser_;
    // Separate from parser_, so that running status or a partial message in one stream never
    // affects the other.
    MidiParser queueParser_;
    std::atomic<KeySet*> incoming_{nullptr};
    SpscRing<KeySet*> retired_;
    RenderPool pool_;
    VoiceMixer mixer_;
    std::atomic<std::uint64_t> stateCount_{0};

private:
    void DrainRetired() {
        KeySet* s = nullptr;
        while (retired_.Pop(s)) s->Release();
    }

    void Reap() {
        std::unique_lock lock(reapMutex_);
        while (!stop_) {
            // Only the destructor notifies; retired sets are found by waking every 10 ms, which
            // spares the audio thread a system call.
            reapWake_.wait_for(lock, std::chrono::milliseconds(10));
            DrainRetired();
        }
    }

    std::mutex stateMutex_;
    std::mutex reapMutex_;
    std::condition_variable reapWake_;
    bool stop_ = false;
    std::thread reaper_;
};

Player::Player(const PlayerConfig& config) : core_(std::make_unique<PlayerCore>(config)) {}
Player::~Player() = default;

void Player::SetState(InstrumentStatePtr state) { core_->SetState(std::move(state)); }
bool Player::WaitUntilReady(double timeoutSeconds) { return core_->pool_.WaitUntilReady(timeoutSeconds); }
int Player::KeysReady() const { return core_->pool_.Ready(); }
std::uint64_t Player::StateCount() const { return core_->stateCount_.load(std::memory_order_relaxed); }
const PlayerConfig& Player::Config() const { return core_->config_; }
double Player::RenderRate() const { return core_->renderRate_; }
MidiQueue& Player::Queue() { return core_->queue_; }

void Player::NoteOn(int midiNote, int velocity) { core_->mixer_.NoteOn(KeyOfMidiNote(midiNote), velocity); }
void Player::NoteOff(int midiNote) { core_->mixer_.NoteOff(KeyOfMidiNote(midiNote)); }
void Player::Controller(int number, int value) { core_->mixer_.Controller(number, value); }
void Player::Message(const MidiMessage& message) { core_->Message(message); }
void Player::Midi(const std::uint8_t* bytes, std::size_t size) { core_->Midi(core_->parser_, bytes, size); }

void Player::ProcessAdd(float* out, std::size_t frames) {
    // Queued events are applied before mixing, so they take effect from the first frame of this
    // block.
    core_->TakeQueue();
    core_->mixer_.Mix(out, frames);
}

void Player::Process(float* out, std::size_t frames) {
    std::fill(out, out + frames, 0.0f);
    ProcessAdd(out, frames);
}

void Player::SetReleaseTime(double seconds) {
    core_->mixer_.SetReleaseTime(std::clamp(seconds, kMinReleaseSeconds, kMaxReleaseSeconds));
}
void Player::SetLevel(float level) { core_->mixer_.SetLevel(level); }
int Player::ActiveVoices() const { return core_->mixer_.ActiveVoices(); }
