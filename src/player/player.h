// The live player: turns one instrument state at a time into 72 playable keys
// rendered in the background, and plays them polyphonically from an audio
// callback.
//
// Threads:
//  - Control calls (constructor, destructor, SetState, WaitUntilReady) come
//    from non-audio threads; SetState may be called from any one such thread
//    at a time (calls are serialised inside).
//  - Audio calls (NoteOn, NoteOff, Controller, Midi, Message, Process,
//    SetReleaseTime, SetLevel) come from one audio thread at a time. They are
//    real-time safe: no allocation, no lock, no system call, and bounded work
//    whatever the input (at most 2 x polyphony voices are mixed per sample,
//    at most the queue's capacity of events is taken per Process call).
//    Key sets the audio thread is done with are released on another thread.
//  - Queue().Push comes from one MIDI thread (single producer).
//  - Progress reads (KeysReady, AllKeysReady, StateCount) from any thread.
//
// Keys: each key is a normal build of its note (the same samples, byte for
// byte, as the command line's render of FILE at that note), at the output
// rate when it is one of the ten table rates (the state's rate index is then
// overridden); otherwise at the nearest table rate, converted once on the
// render thread with libsamplerate (sinc, medium quality).
// Keys render in priority order: held keys first, then keys played most
// recently, then outward from them (from C-4 when nothing was played yet).
//
// Sound: Process writes mono float samples: render sample / 32768 x velocity
// gain (velocity_curve.h) x level, summed over the voices (no clipping is
// applied). A voice plays its key's samples from the start and ends at their
// end. SetLevel moves the level linearly over kLevelRampSeconds (a level
// that does not change leaves the samples as they were).
//  - Polyphony: at most `polyphony` notes sound; a further note-on that can
//    sound at once steals the oldest sounding note, which fades out over
//    kStealFadeSeconds.
//  - Note-off: a linear fade to silence over the release time; with the
//    sustain pedal down (controller 64 >= 64) the note-off waits for the pedal
//    to rise. A note-on of a key that sounds already releases the earlier note.
//  - Controllers 120 (all sound off) and 123 (all notes off) fade every voice
//    out over kStealFadeSeconds and clear the pedal's held notes; 121 (reset
//    controllers) lifts the pedal. Other messages are ignored.
//  - A note-on of a key that is not yet rendered for the newest state starts
//    at once with the newest older state that has the key ready, and moves
//    to the newest state's sound like a sounding note (below). The audio
//    thread keeps, newest first, up to kFallbackSets (voice_mixer.h) older
//    states that have keys ready, back to the newest fully ready one; those
//    older than a fully ready state are let go, and all of them once the
//    newest state is ready.
//  - Only a key no state has ready yet (the first load) waits: the note
//    starts from its beginning once its render is done, never with a wrong
//    sound. Waiting notes steal nothing: a note that must wait takes a free
//    voice (at most `polyphony` notes wait; beyond, the oldest waiting note
//    is dropped), and it counts in the polyphony only when it starts, then
//    stealing the oldest sounding note if the polyphony is full. When every
//    voice is busy, the oldest waiting note gives way before a fade is cut
//    short (2 x polyphony voices hold the sounding, waiting and fading
//    notes). A waiting note released before its key is ready (pedal up) is
//    dropped, so a late key never starts a note whose key is up.
//  - A new state: sounding notes keep their old sound until their key of the
//    new state is ready, then move to it at the same time position with an
//    equal-gain linear crossfade of kCrossfadeSeconds (the two sounds are
//    renders of the same note with nearly the same instrument, so they are
//    strongly correlated and equal gain keeps the level; an equal-power curve
//    would bulge by up to 3 dB). A state replaced before the audio thread
//    took it is never heard, nor a key whose render was cancelled; renders of
//    a replaced state are cancelled, its keys already rendered stay playable
//    as above.
//
// Events inside a block (LV2, JACK): call Process for the frames up to the
// event, apply the event, call Process for the rest. An event takes effect at
// the first frame after it (a note-on of a ready key sounds from there); newly
// rendered keys and a new state are taken at the start of each Process call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/instrument_state.h"
#include "player/midi_parser.h"
#include "player/midi_queue.h"

inline constexpr int kDefaultPolyphony = 32;
inline constexpr int kMaxPolyphony = 256;
inline constexpr double kStealFadeSeconds = 0.005;
inline constexpr double kCrossfadeSeconds = 0.015;
inline constexpr double kLevelRampSeconds = 0.010;
inline constexpr double kDefaultReleaseSeconds = 0.030;
inline constexpr double kMinReleaseSeconds = 0.001;
inline constexpr double kMaxReleaseSeconds = 2.0;

struct PlayerConfig {
    double sampleRate = 44100;  // output rate in Hz, any rate from 1000 to 768000
    int polyphony = kDefaultPolyphony;  // notes at once, 1..kMaxPolyphony
    int threads = 0;            // render threads; 0: the usable cores less one, at least 1
    double releaseSeconds = kDefaultReleaseSeconds;  // clamped to kMinReleaseSeconds..kMaxReleaseSeconds
    float level = 1.0f;         // output gain
    std::size_t queueCapacity = 4096;  // MIDI queue messages
};

class PlayerCore;

class Player {
public:
    explicit Player(const PlayerConfig& config = {});
    ~Player();  // stops the render threads; no audio call may run during or after it
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // ---- control threads ----

    // Makes `state` the one to play: cancels the renders of the previous one
    // and renders the keys of this one. Never blocks on the audio thread;
    // returns at once. A null state is ignored.
    void SetState(InstrumentStatePtr state);
    // Waits until every key of the latest state is ready or the time passed;
    // true when ready. (For tests, benchmarks and the headless play mode.)
    bool WaitUntilReady(double timeoutSeconds);

    // ---- any thread ----

    // Keys of the latest state that are ready, 0..72.
    int KeysReady() const;
    bool AllKeysReady() const { return KeysReady() == 72; }
    // How many states SetState took so far (a UI can tell a new one began).
    std::uint64_t StateCount() const;
    // The configuration as clamped, and the rate keys are rendered at before
    // any conversion.
    const PlayerConfig& Config() const;
    double RenderRate() const;
    bool Resamples() const { return RenderRate() != Config().sampleRate; }

    // ---- the MIDI thread (single producer) ----

    // Messages pushed here are taken by the audio thread at the start of the
    // next Process call, in order.
    MidiQueue& Queue();

    // ---- the audio thread ----

    // midiNote 0..127 (keys: key_map.h; others ignored), velocity 1..127
    // (0 = note-off).
    void NoteOn(int midiNote, int velocity);
    void NoteOff(int midiNote);
    void Controller(int number, int value);
    // A parsed channel message: note-on (velocity 0 = note-off), note-off,
    // control change; others ignored.
    void Message(const MidiMessage& message);
    // Raw MIDI bytes through the player's own parser (running status kept
    // from one call to the next).
    void Midi(const std::uint8_t* bytes, std::size_t size);
    // Writes `frames` samples to out (overwriting): first takes the queued
    // MIDI messages and any newly ready keys, then mixes the voices.
    void Process(float* out, std::size_t frames);
    // The same, adding the player's sound to what `out` holds (for mixing
    // with other sound).
    void ProcessAdd(float* out, std::size_t frames);
    void SetReleaseTime(double seconds);
    // The output gain, reached over kLevelRampSeconds.
    void SetLevel(float level);
    // Notes sounding (including fading ones and ones waiting for their key),
    // as of the end of the last Process call; readable from any thread.
    int ActiveVoices() const;

private:
    std::unique_ptr<PlayerCore> core_;
};
