// The sound-card driver: one sound at a time, either a preview file or the
// test tone, played through the active sound device. The device's refill
// plays the part of the card's interrupt handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/test_tone.h"
#include "platform/sound_device.h"

// The mixer's output level at program start: 12 of 15 on both sides.
inline constexpr std::uint8_t kStartVolume = 0xCC;
// Mixer register of the output (voice) volume: left level in the high
// nibble, right level in the low nibble.
inline constexpr std::uint8_t kVolumeRegister = 4;

// DSP commands the driver sends.
inline constexpr std::uint8_t kDspSetTimeConstant = 0x40;
inline constexpr std::uint8_t kDspSetBlockSize = 0x48;
inline constexpr std::uint8_t kDspAutoInitOutput = 0x1C;
inline constexpr std::uint8_t kDspHaltDma = 0xD0;
inline constexpr std::uint8_t kDspSpeakerOn = 0xD1;
inline constexpr std::uint8_t kDspSpeakerOff = 0xD3;

// Port base 200h + 10h x choice; interrupt line choice + 2.
int SbPortBase(int portChoice);
int SbIrqLine(int irqChoice);
// (256 - 1000000 div rate) mod 256.
std::uint8_t TimeConstant(std::int32_t rate);

// Resets the card (stopping any transfer); true when it answered, that is
// when the sound device can play. The port choice needs no hardware.
bool DspReset(int portChoice);
// One byte of a DSP command or its argument.
void DspWrite(std::uint8_t value);
void MixerWrite(std::uint8_t reg, std::uint8_t value);
std::uint8_t MixerRead(std::uint8_t reg);

// Plays the sample file once, then silence until StopPlayback. The file is
// opened even when no card answers, so a caller's wait ends only by its key.
void StartPreview(const std::string& path);
// Loops the test waveform at the current note and rate.
void StartTest();
// Stops whatever plays; harmless when nothing plays.
void StopPlayback();
// The toggle's action: stops the card when it plays, else starts the test
// tone. Returns whether the card plays afterwards.
bool ToggleTestTone();

// Both test increments from Note, SampleRate and TestChorus at once, the
// phases kept, so a playing tone changes without a restart.
void RecomputeTestIncrements();
// The period the test tone loops (the editors keep it current).
void SetTestWaveform(const TestWaveform& wave);
TestWaveform CurrentTestWaveform();

struct SoundCardStatus {
    bool active = false;       // the card plays
    bool testTone = false;     // it plays the test tone (else a preview)
    bool previewOpen = false;  // a preview file is open for playback
    bool previewEnded = false; // the whole preview file was played
    int port = 0x220;          // active port base
    int irqLine = 0;           // active interrupt line (0 before the first start)
    std::uint8_t timeConstant = 0;
    TestOscillators oscillators;
};
SoundCardStatus CurrentSoundCardStatus();
bool SoundPlaying();

// Replaces the sound device (stopping playback first) and returns it. The
// desktop's audio is used until one is installed.
SoundDevice& InstallSoundDevice(std::unique_ptr<SoundDevice> device);
// The device in use (the desktop's audio until another is installed); the
// live keyboard plays through its stream.
SoundDevice& ActiveSoundDevice();
// Stops playback and releases the device (program end).
void ShutdownSound();
// The card as at program start (no playback, the registers, port and test
// tone forgotten, the desktop's audio opened at first use); tests start from it.
void ResetSoundCard();
