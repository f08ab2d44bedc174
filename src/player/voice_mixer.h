// The audio thread's side of the player: the voices, the key sets it plays
// from, and the mixing. Everything here runs on the audio thread only (the
// constructor and ReturnSets excepted) and is real-time safe.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/key_priority.h"
#include "player/key_set.h"
#include "player/spsc_ring.h"

struct VoiceMixerConfig {
    double sampleRate = 44100;
    int polyphony = 32;
    double releaseSeconds = 0.03;
    double stealSeconds = 0.005;
    double crossfadeSeconds = 0.015;
    double levelRampSeconds = 0.01;
    float level = 1.0f;
};

// Older key sets kept so that a note whose key is not ready in the newest set
// can start at once on the newest older set that has it.
inline constexpr int kFallbackSets = 3;

class VoiceMixer {
public:
    // `incoming`: where the control side puts a new key set (the mixer takes
    // it with its reference); `retired`: where the mixer puts the references
    // it is done with, for a non-audio thread to release.
    VoiceMixer(const VoiceMixerConfig& config, PlayHints& hints, std::atomic<KeySet*>& incoming,
               SpscRing<KeySet*>& retired);

    void NoteOn(int key, int velocity);
    void NoteOff(int key);
    void Controller(int number, int value);
    // Takes a new key set and newly ready keys, then mixes `frames` samples
    // into out (adding to it).
    void Mix(float* out, std::size_t frames);
    void SetReleaseTime(double seconds);
    // The level moves to `level` over the level ramp time.
    void SetLevel(float level);
    int ActiveVoices() const { return active_.load(std::memory_order_relaxed); }
    // Not on the audio thread, with no audio call running: releases every key
    // set the mixer holds.
    void ReturnSets();

private:
    struct Voice {
        bool active = false;
        bool waiting = false;   // pressed before its key was ready
        bool keyDown = false;
        bool sustained = false; // released while the pedal was down
        bool fading = false;
        bool crossfading = false;
        int key = 0;
        std::uint64_t order = 0;
        float velocity = 1;
        float fade = 1, fadeStep = 0;
        std::uint32_t fadeLeft = 0;  // samples of the fade still to play
        std::size_t pos = 0;
        std::uint32_t crossDone = 0;
        KeySet* set = nullptr;
        const KeyBuffer* buffer = nullptr;
        KeySet* nextSet = nullptr;
        const KeyBuffer* next = nullptr;
    };

    struct Playable {
        KeySet* set = nullptr;
        const KeyBuffer* buffer = nullptr;
    };

    void TakeIncoming();
    void KeepAsFallback(KeySet* s);
    void PruneFallbacks();
    Playable Newest(int key) const;
    void Start(Voice& v, Playable p);
    void StartAndCrossfade();
    int Sounding() const;
    void StealOldestSounding();
    void DropOldestWaitingBeyond(int limit);
    void RetireUnused();
    void PublishHeld();
    void FadeOut(Voice& v, double samples);
    void Release(Voice& v);
    void Free(Voice& v);
    Voice& FreeSlot();
    void MixVoice(Voice& v, float* out, std::size_t frames);
    bool Uses(const KeySet* s) const;
    bool IsFallback(const KeySet* s) const;
    float LevelAt(std::size_t i) const;
    void AdvanceLevel(std::size_t frames);

    double rate_;
    int polyphony_;
    double releaseSamples_;
    double stealSamples_;
    std::uint32_t crossSamples_;
    float level_;                  // the level at the start of the block
    float levelTarget_;
    float levelStep_ = 0;          // per sample while ramping
    std::uint32_t levelRampSamples_;
    std::uint32_t levelLeft_ = 0;  // samples of the ramp still to play
    PlayHints& hints_;
    std::atomic<KeySet*>& incoming_;
    SpscRing<KeySet*>& retired_;

    std::vector<Voice> voices_;
    std::vector<KeySet*> held_;  // capacity fixed at construction
    KeySet* current_ = nullptr;
    // Older sets still played from for keys `current_` lacks, newest first.
    std::array<KeySet*, kFallbackSets> fallbacks_{};
    int fallbackCount_ = 0;
    bool pedal_ = false;
    std::uint64_t order_ = 0;
    std::atomic<int> active_{0};
};
