// The audio thread's side of the player: the voices, the key sets it plays
// from, and the mixing. Everything here runs on the audio thread only (the
// constructor and ReturnSets excepted) and is real-time safe.
#pragma once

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
    float level = 1.0f;
};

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
    void SetLevel(float level) { level_ = level; }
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

    void TakeIncoming();
    void StartAndCrossfade();
    void RetireUnused();
    void PublishHeld();
    void FadeOut(Voice& v, double samples);
    void Release(Voice& v);
    void Free(Voice& v);
    Voice& FreeSlot();
    void MixVoice(Voice& v, float* out, std::size_t frames);
    bool Uses(const KeySet* s) const;

    double rate_;
    int polyphony_;
    double releaseSamples_;
    double stealSamples_;
    std::uint32_t crossSamples_;
    float level_;
    PlayHints& hints_;
    std::atomic<KeySet*>& incoming_;
    SpscRing<KeySet*>& retired_;

    std::vector<Voice> voices_;
    std::vector<KeySet*> held_;  // capacity fixed at construction
    KeySet* current_ = nullptr;
    bool pedal_ = false;
    std::uint64_t order_ = 0;
    std::atomic<int> active_{0};
};
