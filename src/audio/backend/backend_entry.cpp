// The module's entry point.
#include "audio/backend/backend_parts.h"

namespace {

// Holds no state: each call goes straight to the matching opener, which returns null and sets
// error on failure.
class Backend : public LiveBackend {
public:
    std::unique_ptr<AlsaMidiInput> OpenAlsaMidi(const std::string& clientName, MidiSink& sink,
                                                std::string& error) override {
        return OpenRtAlsaMidi(clientName, sink, error);
    }
    std::unique_ptr<JackClient> OpenJack(const std::string& clientName, JackProcess& process,
                                         std::string& error) override {
        return OpenJackClient(clientName, process, error);
    }
    std::unique_ptr<AlsaPcmOutput> OpenAlsaPcm(const std::string& device, int rate, std::size_t periodFrames,
                                               PcmSource& source, std::string& error) override {
        return OpenAlsaPcmOutput(device, rate, periodFrames, source, error);
    }
};

}  // namespace

// C linkage keeps the symbol's name unmangled, and default visibility exports it, so a program can
// look it up by name at run time.
extern "C" __attribute__((visibility("default"))) LiveBackend* kavrilon_live_backend(int version) {
    static Backend backend;
    // Another version number gets null, not an interface that may differ. The object is static, so
    // callers must not delete it.
    return version == kLiveBackendVersion ? &backend : nullptr;
}
