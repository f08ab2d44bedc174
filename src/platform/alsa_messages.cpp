#include "platform/alsa_messages.h"

#include <dlfcn.h>

namespace {
// snd_lib_error_handler_t: file, line, function, error number, printf format.
extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);
}  // namespace

void SilenceAlsaMessages() {
    // The copy SDL loaded, or the one it would load; it stays loaded, so the
    // handler outlives every later open.
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr) return false;
        const auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set != nullptr) set(IgnoreAlsaMessage);
        return true;
    }();
    (void)done;
}
