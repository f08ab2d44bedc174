// The live keyboard: the player (player/player.h) fed by MIDI and heard
// through an output. MIDI comes from the ALSA sequencer (an input port named
// after the program, connected to the sources there are and to those that
// appear later) or, with JACK, from the client's MIDI input port; the sound
// goes to the program's sound device (mixed there with previews and the test
// tone), to the JACK client's output port, or to an ALSA PCM of its own (the
// play mode: no window library is loaded for it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/instrument_state.h"
#include "platform/sound_device.h"

class Player;

struct LiveOptions {
    bool jack = false;       // JACK for sound and MIDI
    // Without JACK: the sound to the ALSA PCM AlsaPcmName() names rather
    // than to the sound device.
    bool alsaPcm = false;
    std::string midiIn;      // "" every source, "none" no MIDI, else a part of the source's name
    int bufferFrames = 256;  // the sound device's buffer, the ALSA PCM's period
    int polyphony = 32;
    // Lines for the user (stderr), one call each; may be empty.
    std::function<void(const std::string&)> say;
    // Whether each connected MIDI source is told through say.
    bool reportSources = false;
    // Without MIDI there is nothing to play: no output is opened then (the
    // interactive program goes on as without a live keyboard).
    bool needMidi = false;
};

class LiveKeyboard {
public:
    // JACK's client, the ALSA PCM at `rate`, or the sound device at `rate`
    // (the device must outlive the keyboard; null with the other two). Null
    // when no output opens, after one line through say.
    static std::unique_ptr<LiveKeyboard> Open(const LiveOptions& options, int rate, SoundDevice* device);
    virtual ~LiveKeyboard();

    // The instrument to play from now on (any control thread, one at a time).
    virtual void SetState(InstrumentStatePtr state) = 0;
    virtual Player& ThePlayer() = 0;
    // The output's rate (the server's with JACK).
    virtual int Rate() const = 0;
    // A new rate for the sound device: the keys are rendered anew for it.
    // Nothing changes with JACK, whose server sets the rate, nor with the
    // ALSA PCM, opened at its rate for the whole run.
    virtual void SetRate(int rate) = 0;
    // Whether MIDI input came up (false: "none", or no MIDI system).
    virtual bool HasMidi() const = 0;
    // Called now and then from the main thread: says once that the JACK
    // server went away or that the ALSA PCM failed. True while the output
    // plays.
    virtual bool Check() = 0;
};

// The ALSA PCM of the play mode: $KAVRILON_ALSA_PCM, else "default".
std::string AlsaPcmName();

// The player's rendering threads for a live keyboard: the usable cores less one.
std::unique_ptr<Player> MakeLivePlayer(int rate, int polyphony);
