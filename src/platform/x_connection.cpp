#include "platform/x_connection.h"

#if KAVRILON_X11
#include <X11/Xlib.h>

namespace {
void (*gOnLost)() = nullptr;

extern "C" int OnXConnectionLost(Display*) {
    if (gOnLost != nullptr) gOnLost();
    return 0;
}
}  // namespace

void HandleLostXConnection(void (*onLost)()) {
    gOnLost = onLost;
    XSetIOErrorHandler(OnXConnectionLost);
}
#else
void HandleLostXConnection(void (*)()) {}
#endif
