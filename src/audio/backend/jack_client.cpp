// The JACK side of the module: a client with a mono audio output and a MIDI
// input, its process cycle handed to the program's JackProcess.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>

#include "audio/backend/backend_parts.h"

namespace {

// The names jack_get_ports returns, freed with jack_free.
std::vector<std::string> PortNames(jack_client_t* client, const char* type, unsigned long flags) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, type, flags);
    // JACK returns null, not an empty list, when no port matches; otherwise the array ends with a
    // null pointer.
    if (ports == nullptr) return names;
    for (const char** p = ports; *p != nullptr; ++p) names.emplace_back(*p);
    jack_free(ports);
    return names;
}

// Owns the JACK client from construction on. Start has to succeed before the ports are used; after
// that Run works on JACK's process thread while the other methods serve the program's threads.
class Client : public JackClient {
public:
    Client(jack_client_t* client, JackProcess& process) : client_(client), process_(process) {}

    // Deactivating first stops the cycle before the object it uses goes away. This also cleans up
    // after a failed Start.
    ~Client() override {
        jack_deactivate(client_);
        jack_client_close(client_);
    }

    // Registers the ports and starts the cycle; "" or the reason it failed.
    std::string Start() {
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsTerminal, 0);
        midi_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
        if (out_ == nullptr || midi_ == nullptr) return "cannot register the ports";
        // Ports and callbacks must be in place before jack_activate, because the first cycle may
        // run before Start returns.
        jack_set_process_callback(client_, &Client::Cycle, this);
        jack_on_shutdown(client_, &Client::Shutdown, this);
        if (jack_activate(client_) != 0) return "cannot activate the client";
        // Connections need an active client. Physical ports that take input are the playback side;
        // the mono output goes to the first two, so a stereo card sounds on both channels. A
        // failed connection doesn't fail Start.
        const auto playback = PortNames(client_, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        for (std::size_t i = 0; i < playback.size() && i < 2; ++i)
            jack_connect(client_, jack_port_name(out_), playback[i].c_str());
        return "";
    }

    int SampleRate() const override { return static_cast<int>(jack_get_sample_rate(client_)); }
    std::size_t BufferFrames() const override { return jack_get_buffer_size(client_); }
    bool ServerGone() const override { return gone_.load(std::memory_order_acquire); }

    std::vector<std::string> MidiSources() override {
        if (ServerGone()) return {};
        return PortNames(client_, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    }

    bool ConnectMidi(const std::string& source) override {
        if (ServerGone()) return false;
        // An existing connection counts as success, since jack_connect reports it as an error.
        if (jack_port_connected_to(midi_, source.c_str())) return true;
        return jack_connect(client_, source.c_str(), jack_port_name(midi_)) == 0;
    }

    std::string AudioPortName() const override { return jack_port_name(out_); }
    std::string MidiPortName() const override { return jack_port_name(midi_); }

private:
    static int Cycle(jack_nframes_t frames, void* self) {
        // JACK calls a plain C function, so the object travels as the self pointer given in Start.
        static_cast<Client*>(self)->Run(frames);
        return 0;
    }

    // The cycle's events, read from the port's buffer when asked.
    class Events : public JackMidiEvents {
    public:
        explicit Events(void* buffer) : buffer_(buffer), count_(jack_midi_get_event_count(buffer)) {}
        std::size_t Count() const override { return count_; }
        bool Get(std::size_t index, const std::uint8_t*& bytes, std::size_t& size, std::uint32_t& frame) const override {
            jack_midi_event_t e;
            // False for an index out of range or an empty event, leaving the outputs untouched.
            if (jack_midi_event_get(&e, buffer_, static_cast<std::uint32_t>(index)) != 0 || e.size == 0) return false;
            // Points into JACK's own buffer without copying, so the bytes are valid only during
            // this cycle.
            bytes = e.buffer;
            size = e.size;
            // An offset from the start of the cycle: 64 in a 256-frame cycle is a quarter of the
            // way in.
            frame = e.time;
            return true;
        }

    private:
        void* buffer_;
        std::size_t count_;
    };

    void Run(jack_nframes_t frames) {
        // Port buffers are fetched anew each cycle, as JACK doesn't promise the same address next
        // time.
        const Events events(jack_port_get_buffer(midi_, frames));
        process_.Cycle(static_cast<float*>(jack_port_get_buffer(out_, frames)), frames, events);
    }

    // Only raises the flag that ServerGone reads, after which the MIDI methods stop calling JACK.
    static void Shutdown(void* self) { static_cast<Client*>(self)->gone_.store(true, std::memory_order_release); }

    jack_client_t* client_;
    JackProcess& process_;
    jack_port_t* out_ = nullptr;
    jack_port_t* midi_ = nullptr;
    std::atomic<bool> gone_{false};
};

// JACK's library writes its complaints (no server running) to stderr; the
// program says it once, in its own words.
void Silent(const char*) {}

}  // namespace

std::unique_ptr<JackClient> OpenJackClient(const std::string& clientName, JackProcess& process, std::string& error) {
    // Set before opening, so that a failed open already stays quiet.
    jack_set_error_function(&Silent);
    jack_set_info_function(&Silent);
    jack_status_t status{};
    jack_client_t* c = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (c == nullptr) {
        error = (status & JackServerFailed) != 0 ? "no JACK server is running" : "the JACK server refused the client";
        return nullptr;
    }
    // The Client owns c from here, so returning null after a failed Start also closes it.
    auto client = std::make_unique<Client>(c, process);
    error = client->Start();
    if (!error.empty()) return nullptr;
    return client;
}
