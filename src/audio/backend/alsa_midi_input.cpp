// The ALSA sequencer side of the module, through RtMidi: one RtMidi input
// with a virtual port named after the program (other programs may connect to
// it), which also lists the sources, and one RtMidi input per source that
// the program connects itself.
#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>

#include "audio/backend/backend_parts.h"

namespace {

constexpr const char* kSequencer = "/dev/snd/seq";

void Forward(double, std::vector<unsigned char>* message, void* sink) {
    if (message != nullptr && !message->empty())
        static_cast<MidiSink*>(sink)->Midi(message->data(), message->size());
}

// RtMidi reports warnings through this instead of writing them to stderr.
void Quiet(RtMidiError::Type, const std::string&, void*) {}

// libasound's own error lines (a missing /dev/snd/seq) stay off stderr too.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// RtMidi writes the error of a failed constructor to std::cerr before it
// throws it; the program reports it in its own single line instead.
class CerrSilenced {
public:
    CerrSilenced() : saved_(std::cerr.rdbuf(nullptr)) {}
    ~CerrSilenced() {
        std::cerr.rdbuf(saved_);
        std::cerr.clear();
    }

private:
    std::streambuf* saved_;
};

std::unique_ptr<RtMidiIn> NewInput(const std::string& clientName, MidiSink& sink) {
    std::unique_ptr<RtMidiIn> in;
    {
        const CerrSilenced quiet;
        in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName);
    }
    in->setErrorCallback(&Quiet, nullptr);
    in->ignoreTypes(true, true, true);
    in->setCallback(&Forward, &sink);
    return in;
}

class RtAlsaInput : public AlsaMidiInput {
public:
    RtAlsaInput(const std::string& clientName, MidiSink& sink) : clientName_(clientName), sink_(sink) {
        own_ = NewInput(clientName, sink);
        own_->openVirtualPort(clientName);
    }

    std::vector<std::string> Sources() override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> names;
        const unsigned count = own_->getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(own_->getPortName(i));
        return names;
    }

    bool Connect(const std::string& source, std::string& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inputs_.count(source) != 0) return true;
        try {
            const unsigned count = own_->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                if (own_->getPortName(i) != source) continue;
                auto in = NewInput(clientName_, sink_);
                in->openPort(i, clientName_);
                if (!in->isPortOpen()) break;
                inputs_[source] = std::move(in);
                return true;
            }
            error = "no longer there";
        } catch (const RtMidiError& e) {
            error = e.getMessage();
        }
        return false;
    }

    void Disconnect(const std::string& source) override {
        std::lock_guard<std::mutex> lock(mutex_);
        inputs_.erase(source);
    }

private:
    std::string clientName_;
    MidiSink& sink_;
    std::mutex mutex_;
    std::unique_ptr<RtMidiIn> own_;
    std::map<std::string, std::unique_ptr<RtMidiIn>> inputs_;
};

}  // namespace

std::unique_ptr<AlsaMidiInput> OpenRtAlsaMidi(const std::string& clientName, MidiSink& sink, std::string& error) {
    if (::access(kSequencer, R_OK | W_OK) != 0) {
        error = std::string("no ALSA sequencer (") + kSequencer + ": " + std::strerror(errno) + ")";
        return nullptr;
    }
    snd_lib_error_set_handler(&QuietAlsa);
    try {
        return std::make_unique<RtAlsaInput>(clientName, sink);
    } catch (const RtMidiError& e) {
        error = e.getMessage();
    }
    return nullptr;
}
