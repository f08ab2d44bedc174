#include "platform/x_connection.h"

#if KAVRILON_X11
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {
void (*gOnLost)() = nullptr;

extern "C" int OnXConnectionLost(Display*) {
    if (gOnLost != nullptr) gOnLost();
    return 0;
}
}  // namespace

// Xlib is reached through the copy SDL loaded (RTLD_NOLOAD): the program does
// not link it, and a window without Xlib (Wayland) leaves nothing to replace.
void HandleLostXConnection(void (*onLost)()) {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set != nullptr) {
        gOnLost = onLost;
        set(OnXConnectionLost);
    }
    dlclose(xlib);  // SDL still holds it
}
#else
void HandleLostXConnection(void (*)()) {}
#endif
