// The interface of the live backend module (kavrilon-live.so): MIDI input
// through the ALSA sequencer, a JACK client and an ALSA PCM output. The module
// is the only code that links the MIDI, JACK and ALSA libraries, so that a command-line render never
// loads them; the program opens it with dlopen when it plays live
// (audio/live_module.h). Both sides are built from this header together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Bumped whenever a class below changes; a module of another version is refused.
inline constexpr int kLiveBackendVersion = 2;

// Receives complete MIDI messages, one call each, on the MIDI library's own
// thread. Must not block.
class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void Midi(const std::uint8_t* bytes, std::size_t size) = 0;
};

// One ALSA sequencer client with an input port named after the program,
// connected on request to the sources it lists.
class AlsaMidiInput {
public:
    virtual ~AlsaMidiInput() = default;
    // The sources that exist now, by the names RtMidi gives them
    // ("client:port 20:0").
    virtual std::vector<std::string> Sources() = 0;
    // Connects the source of that name to the program's input port; false
    // (with the reason in error) when it cannot.
    virtual bool Connect(const std::string& source, std::string& error) = 0;
    virtual void Disconnect(const std::string& source) = 0;
};

// The MIDI events of one JACK cycle, in time order; frame is the event's
// offset in the cycle.
class JackMidiEvents {
public:
    virtual ~JackMidiEvents() = default;
    virtual std::size_t Count() const = 0;
    virtual bool Get(std::size_t index, const std::uint8_t*& bytes, std::size_t& size, std::uint32_t& frame) const = 0;
};

// The JACK client's process cycle, on JACK's real-time thread: fills the
// output buffer, taking the cycle's MIDI events at their frames.
class JackProcess {
public:
    virtual ~JackProcess() = default;
    virtual void Cycle(float* out, std::size_t frames, const JackMidiEvents& events) = 0;
};

// A running JACK client with one audio output port "out" and one MIDI input
// port "midi_in". Closing it (destroying it) stops the process cycle first.
class JackClient {
public:
    virtual ~JackClient() = default;
    virtual int SampleRate() const = 0;
    virtual std::size_t BufferFrames() const = 0;
    // Set by JACK's shutdown notice: the server went away.
    virtual bool ServerGone() const = 0;
    // The MIDI output ports of other clients.
    virtual std::vector<std::string> MidiSources() = 0;
    // Connects a MIDI source to midi_in (a connection that exists counts).
    virtual bool ConnectMidi(const std::string& source) = 0;
    // The client's full port names, "kavrilon:out" and "kavrilon:midi_in".
    virtual std::string AudioPortName() const = 0;
    virtual std::string MidiPortName() const = 0;
};

// The sound of an ALSA PCM output, asked for one period at a time on the
// output's own thread: mono float samples, overwriting. Must allocate
// nothing and take no lock a control thread holds.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual void Fill(float* out, std::size_t frames) = 0;
};

// An open ALSA PCM playing its source from a thread of its own. A device that
// fails (and cannot be recovered) goes silent and says why through Failure.
// Destroying it stops the thread first.
class AlsaPcmOutput {
public:
    virtual ~AlsaPcmOutput() = default;
    // The rate the device took (the one asked for when it can).
    virtual int SampleRate() const = 0;
    virtual std::size_t PeriodFrames() const = 0;
    // "" while it plays, else the reason it stopped.
    virtual std::string Failure() const = 0;
};

class LiveBackend {
public:
    virtual ~LiveBackend() = default;
    // Null with the reason in error when there is no sequencer.
    virtual std::unique_ptr<AlsaMidiInput> OpenAlsaMidi(const std::string& clientName, MidiSink& sink,
                                                        std::string& error) = 0;
    // Opens the client (never starting a server), registers its ports,
    // activates it and connects its output to the physical playback ports.
    // Null with the reason in error when no server answers.
    virtual std::unique_ptr<JackClient> OpenJack(const std::string& clientName, JackProcess& process,
                                                 std::string& error) = 0;
    // Opens the PCM `device` ("default", "null", ...) for playback at about
    // `rate` with periods of about periodFrames, and starts its thread. Null
    // with the reason in error when it does not open.
    virtual std::unique_ptr<AlsaPcmOutput> OpenAlsaPcm(const std::string& device, int rate, std::size_t periodFrames,
                                                       PcmSource& source, std::string& error) = 0;
};

// The module's one entry point: its backend when built for `version`, else null.
extern "C" LiveBackend* kavrilon_live_backend(int version);
