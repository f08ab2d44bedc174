// The SDL2 functions the window and the sound device call, defined here and
// forwarded to the library opened with dlopen on the first call. The rest of
// the platform layer includes <SDL.h> and calls SDL as usual; the program is
// not linked against SDL2, so nothing of it loads at start.
//
// The executable does not export these definitions, so the library's own
// calls to its functions never reach them.
#include "platform/sdl_library.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

namespace {
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

// The handle is never closed, because the function pointers resolved from it are kept for the rest
// of the run.
struct Library {
    void* handle = nullptr;
    std::string error;
};

// The load is tried once, on first use, and its result is kept either way: a failed load is not
// retried, and later calls get their fallbacks.
const Library& Sdl() {
    static const Library library = [] {
        Library l;
        // RTLD_NOW resolves the library's symbols during the load, so a missing one fails here and
        // not in a later call; RTLD_LOCAL keeps its names from resolving symbols of libraries
        // loaded afterwards.
        l.handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (l.handle == nullptr) {
            const char* e = dlerror();
            // dlerror may return null; the library's name is then used, so that error is not empty
            // after a failed load.
            l.error = e != nullptr ? e : kLibraryName;
        }
        return l;
    }();
    return library;
}

// A null result covers both a missing library and a library without this function, so callers test
// only the pointer.
void* Symbol(const char* name) { return Sdl().handle != nullptr ? dlsym(Sdl().handle, name) : nullptr; }

// Calls the library's function `name` (the same type as Own, our own
// definition), resolved once; without the library (or the symbol) returns
// fallback.
template <auto Own, typename R, typename... A>
R Forward(const char* name, R fallback, A... args) {
    using F = decltype(Own);
    // f is one static per instantiation, and Own gives each forwarded function an instantiation of
    // its own. By type alone SDL_LockAudioDevice and SDL_UnlockAudioDevice, which share a
    // signature, would share whichever pointer was resolved first. Own is not called; that would
    // recurse into the definition that got here.
    static const F f = reinterpret_cast<F>(Symbol(name));
    if (f == nullptr) return fallback;
    return f(args...);
}

template <auto Own, typename... A>
void ForwardVoid(const char* name, A... args) {
    using F = decltype(Own);
    // The same per-function pointer; when it is null the call does nothing, so output arguments
    // keep the caller's values, such as w and h in SDL_GetWindowSize.
    static const F f = reinterpret_cast<F>(Symbol(name));
    if (f != nullptr) f(args...);
}
}  // namespace

// One name gives both the pointer type and the dlsym string, so the two cannot disagree.
// __VA_OPT__ drops the comma when there are no arguments, as in SDL_GetError. The fallback's type
// becomes the return type R, which is why null pointers are cast and the device number is written
// SDL_AudioDeviceID{0}.
#define KV_CALL(name, fallback, ...) Forward<&name>(#name, fallback __VA_OPT__(, ) __VA_ARGS__)
#define KV_CALL_VOID(name, ...) ForwardVoid<&name>(#name __VA_OPT__(, ) __VA_ARGS__)

bool SdlLibraryLoaded() { return Sdl().handle != nullptr; }

// Triggers the load itself, so it can be asked before SdlLibraryLoaded.
std::string SdlLibraryError() { return Sdl().error; }

extern "C" {

// Start and end.
int SDL_InitSubSystem(Uint32 flags) { return KV_CALL(SDL_InitSubSystem, -1, flags); }
void SDL_QuitSubSystem(Uint32 flags) { KV_CALL_VOID(SDL_QuitSubSystem, flags); }
SDL_bool SDL_SetHint(const char* name, const char* value) { return KV_CALL(SDL_SetHint, SDL_FALSE, name, value); }
// Gives callers a text to print even when there is no SDL to ask.
const char* SDL_GetError(void) { return KV_CALL(SDL_GetError, "the SDL2 library is missing"); }
const char* SDL_GetCurrentVideoDriver(void) {
    return KV_CALL(SDL_GetCurrentVideoDriver, static_cast<const char*>(nullptr));
}
const char* SDL_GetCurrentAudioDriver(void) {
    return KV_CALL(SDL_GetCurrentAudioDriver, static_cast<const char*>(nullptr));
}
void SDL_Delay(Uint32 ms) { KV_CALL_VOID(SDL_Delay, ms); }
// What SDL_zero expands to; needs no library.
void* SDL_memset(void* dst, int c, size_t len) { return std::memset(dst, c, len); }

// The window.
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return KV_CALL(SDL_CreateWindow, static_cast<SDL_Window*>(nullptr), title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) { KV_CALL_VOID(SDL_DestroyWindow, window); }
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    return KV_CALL(SDL_GetDisplayUsableBounds, -1, displayIndex, rect);
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) { KV_CALL_VOID(SDL_GetWindowSize, window, w, h); }
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return KV_CALL(SDL_SetWindowFullscreen, -1, window, flags);
}
void SDL_SetWindowMinimumSize(SDL_Window* window, int minW, int minH) {
    KV_CALL_VOID(SDL_SetWindowMinimumSize, window, minW, minH);
}
void SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) { KV_CALL_VOID(SDL_WarpMouseInWindow, window, x, y); }
int SDL_ShowCursor(int toggle) { return KV_CALL(SDL_ShowCursor, -1, toggle); }
void SDL_StartTextInput(void) { KV_CALL_VOID(SDL_StartTextInput); }

// Drawing.
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    return KV_CALL(SDL_CreateRenderer, static_cast<SDL_Renderer*>(nullptr), window, index, flags);
}
void SDL_DestroyRenderer(SDL_Renderer* renderer) { KV_CALL_VOID(SDL_DestroyRenderer, renderer); }
SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    return KV_CALL(SDL_CreateTexture, static_cast<SDL_Texture*>(nullptr), renderer, format, access, w, h);
}
void SDL_DestroyTexture(SDL_Texture* texture) { KV_CALL_VOID(SDL_DestroyTexture, texture); }
int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    return KV_CALL(SDL_GetRendererOutputSize, -1, renderer, w, h);
}
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    return KV_CALL(SDL_UpdateTexture, -1, texture, rect, pixels, pitch);
}
int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return KV_CALL(SDL_SetRenderDrawColor, -1, renderer, r, g, b, a);
}
int SDL_RenderClear(SDL_Renderer* renderer) { return KV_CALL(SDL_RenderClear, -1, renderer); }
int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    return KV_CALL(SDL_RenderCopy, -1, renderer, texture, src, dst);
}
void SDL_RenderPresent(SDL_Renderer* renderer) { KV_CALL_VOID(SDL_RenderPresent, renderer); }

// Events.
void SDL_PumpEvents(void) { KV_CALL_VOID(SDL_PumpEvents); }
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType) {
    return KV_CALL(SDL_PeepEvents, -1, events, numevents, action, minType, maxType);
}
// 0 is SDL's answer for a timeout, so a missing library looks like no event, though without the
// wait.
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) { return KV_CALL(SDL_WaitEventTimeout, 0, event, timeout); }

// Audio.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowedChanges) {
    // 0 is SDL's failure value here, unlike the -1 of most calls above; -1 would look like an open
    // device.
    return KV_CALL(SDL_OpenAudioDevice, SDL_AudioDeviceID{0}, device, iscapture, desired, obtained, allowedChanges);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) { KV_CALL_VOID(SDL_CloseAudioDevice, dev); }
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pauseOn) { KV_CALL_VOID(SDL_PauseAudioDevice, dev, pauseOn); }
void SDL_LockAudioDevice(SDL_AudioDeviceID dev) { KV_CALL_VOID(SDL_LockAudioDevice, dev); }
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev) { KV_CALL_VOID(SDL_UnlockAudioDevice, dev); }

}  // extern "C"
