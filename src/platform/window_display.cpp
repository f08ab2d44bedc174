#include "platform/window_display.h"

#include <SDL.h>
#include <setjmp.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/headless_display.h"
#include "platform/key_translation.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/sdl_library.h"
#include "platform/x_connection.h"

namespace {
constexpr const char* kTitle = "Orvella 2.1";
constexpr std::uint64_t kMinimumPressMs = 40;
constexpr int kMaxDefaultScale = 3;
constexpr std::uint64_t kFrameIntervalMs = 16;  // at most about 60 presents a second

// The arrow drawn over the presented image: '#' black edge, 'o' white, hot spot top left.
constexpr std::array<const char*, 19> kArrow = {{
    "#           ", "##          ", "#o#         ", "#oo#        ", "#ooo#       ",
    "#oooo#      ", "#ooooo#     ", "#oooooo#    ", "#ooooooo#   ", "#oooooooo#  ",
    "#ooooo##### ", "#oo#oo#     ", "#o# #oo#    ", "##  #oo#    ", "#    #oo#   ",
    "     #oo#   ", "      #oo#  ", "      #oo#  ", "       ##   ",
}};

// The display server went away. Xlib's default answer (exit from inside the
// failed call, whose exit handlers then wait on the dead connection for ever)
// is replaced: the failed call is left by a jump back to the guarded call of
// the window backend, which from then on never touches the display again.
std::atomic<bool> gConnectionLost{false};
thread_local sigjmp_buf* tGuard = nullptr;

// Outside a guarded call Xlib then exits; the window is not touched on the way out.
void OnConnectionLost() {
    gConnectionLost = true;
    if (tGuard != nullptr) siglongjmp(*tGuard, 1);
}

// Runs f, a call into the display's libraries; false (and f cut short) when
// the connection was lost before or during it.
template <typename F>
bool Guarded(F f) {
    if (gConnectionLost) return false;
    sigjmp_buf buffer;
    sigjmp_buf* const outer = tGuard;
    if (sigsetjmp(buffer, 0) != 0) {
        tGuard = outer;
        return false;
    }
    tGuard = &buffer;
    f();
    tGuard = outer;
    return !gConnectionLost;
}

bool VideoDriverIsDummy() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// The display servers the environment names, for the message of a failed window.
std::string DisplayNames() {
    std::string names;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        if (!names.empty()) names += " and ";
        names += std::string(variable) + "=" + value;
    }
    return names;
}

// The video drivers of the display servers the environment names, in SDL's
// order of preference, so that SDL tries no other (they only complain on
// stderr) and never falls back to a window nobody sees.
std::string DisplayDrivers() {
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    // A Wayland socket named relative to an unset XDG_RUNTIME_DIR cannot be found.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool waylandReachable = named("WAYLAND_DISPLAY") && (*wayland == '/' || named("XDG_RUNTIME_DIR"));
    std::string drivers = named("DISPLAY") ? "x11" : "";
    if (waylandReachable) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// The failure to reach the display the environment names.
std::string NoAnswer() {
    const std::string names = DisplayNames();
    if (!names.empty()) return "no display answers at " + names;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::string("no display answers to SDL_VIDEODRIVER=") + (driver != nullptr ? driver : "");
}

// SDL found a display of its own choosing, not its off-screen stand-in (which
// it falls back to when no display server answers, and which nobody sees).
bool OnRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Without a display server to talk to there is no window to open; asking SDL
// anyway only makes its back ends complain on stderr.
bool NoDisplayServer() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return false;  // the user chose a driver
    return DisplayDrivers().empty();
}

// The largest whole scale (1..3) whose window fits the desktop's usable area.
int DefaultScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = kMaxDefaultScale;
    while (scale > 1 && (kFrameWidth * scale > usable.w || kFrameHeight * scale + 32 > usable.h)) --scale;
    return scale;
}

std::uint32_t Argb(const Rgb& c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

class WindowDisplay final : public DisplayBackend {
public:
    // Opens the window; on failure says why in whyNot.
    bool Open(std::string& whyNot) {
        if (!SdlLibraryLoaded()) {
            whyNot = "cannot load SDL2 (" + SdlLibraryError() + ")";
            return false;
        }
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, DisplayDrivers().c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            whyNot = NoAnswer() + " (" + SDL_GetError() + ")";
            return false;
        }
        videoStarted_ = true;
        if (!OnRealDisplay()) {
            whyNot = NoAnswer();
            return false;
        }
        HandleLostXConnection(OnConnectionLost);
        const int scale = DefaultScale();
        window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth * scale,
                                   kFrameHeight * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return Failed(whyNot);
        SDL_SetWindowMinimumSize(window_, kFrameWidth / 2, kFrameHeight / 2);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return Failed(whyNot);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth,
                                     kFrameHeight);
        if (!texture_) return Failed(whyNot);
        SDL_ShowCursor(SDL_DISABLE);  // the program draws its own arrow, or none while hidden
        SDL_StartTextInput();
        for (std::size_t i = 0; i < 16; ++i) palette_[i] = Argb(kDefaultPalette[i]);
        Present();
        return true;
    }

    // The window, its renderer or its texture could not be made.
    static bool Failed(std::string& whyNot) {
        whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }

    ~WindowDisplay() override {
        if (gConnectionLost) return;  // nothing of it can be reached any more
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    DisplayKind Kind() const override { return DisplayKind::Window; }

    void Pump(bool mayIdle) override {
        if (!lost_ && !Guarded([this, mayIdle] { PumpWindow(mayIdle); })) Lose();
        if (lost_ && mayIdle) SDL_Delay(1);
    }

    std::uint64_t NowMs() override { return WallClockMs(); }

    // Presents what is due, then sleeps in SDL until an event arrives. A
    // frame held back by the 60-a-second limit cuts the wait short, so it
    // is shown in time.
    void WaitForInput(int timeoutMs) override {
        Pump(false);
        if (lost_) {
            SDL_Delay(static_cast<Uint32>(timeoutMs));
            return;
        }
        int wait = timeoutMs;
        if (NeedsPresent()) {
            const std::uint64_t since = WallClockMs() - lastPresentMs_;
            wait = static_cast<int>(since >= kFrameIntervalMs ? 0 : kFrameIntervalMs - since);
        }
        if (wait > 0 && !Guarded([wait] { SDL_WaitEventTimeout(nullptr, wait); })) Lose();
    }

    void Delay(int ms) override {
        const std::uint64_t end = WallClockMs() + static_cast<std::uint64_t>(ms);
        for (std::uint64_t now = WallClockMs(); now < end; now = WallClockMs()) {
            Pump(false);
            SDL_Delay(static_cast<Uint32>(std::min<std::uint64_t>(end - now, 5)));
        }
    }

    void WarpPointer(int x, int y) override {
        if (!lost_ && !Guarded([this, x, y] { WarpWindowPointer(x, y); })) Lose();
    }

private:
    // The display is gone: the program hears of it once, then goes on without a window.
    void Lose() {
        if (lost_) return;
        lost_ = true;
        DisplayLost();
    }

    void PumpWindow(bool mayIdle) {
        bool eventSeen = false;
        bool moved = false;
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            // A press that follows a move waits for the next pass, so a screen
            // that read the pointer's position before its buttons never sees
            // the press at the position the pointer had before the move.
            const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
            if (button && moved) break;
            // The screens poll the buttons: a click shorter than a few passes
            // (a touchpad tap) is held down long enough for them to see it.
            if (event.type == SDL_MOUSEBUTTONUP && WallClockMs() - lastPressMs_ < kMinimumPressMs) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) lastPressMs_ = WallClockMs();
            SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            eventSeen = true;
            Handle(event);
            if (event.type == SDL_MOUSEMOTION) moved = true;
            // One position a pass: a fast sweep is seen at every point the
            // pointer passed, not only where it was when the pass began.
            if (moved && !MotionBacklog()) break;
        }
        const std::uint64_t changes = Screen().ChangeCount();
        const bool frameChanged = changes != changesAtLastPump_;
        changesAtLastPump_ = changes;
        const std::uint64_t now = WallClockMs();
        if (NeedsPresent() && now - lastPresentMs_ >= kFrameIntervalMs) Present();
        if (mayIdle && !eventSeen && !frameChanged) SDL_Delay(1);
    }

    void WarpWindowPointer(int x, int y) {
        const SDL_Rect dst = Destination();
        int outW = 0, outH = 0, winW = 0, winH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        SDL_GetWindowSize(window_, &winW, &winH);
        if (outW <= 0 || outH <= 0) return;
        const double px = dst.x + (x + 0.5) * dst.w / kFrameWidth;
        const double py = dst.y + (y + 0.5) * dst.h / kFrameHeight;
        SDL_WarpMouseInWindow(window_, static_cast<int>(px * winW / outW), static_cast<int>(py * winH / outH));
        forcePresent_ = true;
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: RequestClose(); break;
            case SDL_WINDOWEVENT: forcePresent_ = true; break;
            case SDL_MOUSEMOTION: FeedPointerPosition(FrameX(event.motion.x), FrameY(event.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
            case SDL_KEYDOWN: HandleKey(event.key.keysym); break;
            case SDL_TEXTINPUT: {
                const int code = TranslateTypedCharacter(event.text.text);
                if (code >= 0) PushKey(code);
                break;
            }
            default: break;
        }
    }

    // More motion queued than the passes can take one at a time without
    // falling visibly behind the pointer: then positions are merged.
    static bool MotionBacklog() {
        constexpr int kMaxQueuedMotions = 32;
        SDL_Event pending[kMaxQueuedMotions + 1];
        return SDL_PeepEvents(pending, kMaxQueuedMotions + 1, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) >
               kMaxQueuedMotions;
    }

    void HandleButton(const SDL_MouseButtonEvent& button) {
        unsigned bit = 0;
        if (button.button == SDL_BUTTON_LEFT) bit = kLeftButton;
        if (button.button == SDL_BUTTON_RIGHT) bit = kRightButton;
        if (button.button == SDL_BUTTON_MIDDLE) bit = kMiddleButton;
        buttons_ = button.state == SDL_PRESSED ? (buttons_ | bit) : (buttons_ & ~bit);
        FeedPointerPosition(FrameX(button.x), FrameY(button.y));
        FeedPointerButtons(buttons_);
    }

    void HandleKey(const SDL_Keysym& key) {
        const bool alt = (key.mod & KMOD_ALT) != 0;
        if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
            ToggleFullScreen();
            return;
        }
        if (key.sym == SDLK_F12) {
            SaveScreenshot();
            return;
        }
        const TranslatedKey codes = TranslateKey(key.sym, key.mod);
        if (codes.count == 1) PushKey(codes.codes[0]);
        if (codes.count == 2) PushExtendedKey(codes.codes[1]);
    }

    void ToggleFullScreen() {
        fullScreen_ = !fullScreen_;
        SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        forcePresent_ = true;
    }

    // Where the framebuffer goes in the window: the largest whole scale that
    // fits, centred (a smaller window shrinks it to fit).
    SDL_Rect Destination() const {
        int w = kFrameWidth, h = kFrameHeight;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const int scale = std::min(w / kFrameWidth, h / kFrameHeight);
        int dw = kFrameWidth * scale, dh = kFrameHeight * scale;
        if (scale < 1) {
            const double fit = std::min(double(w) / kFrameWidth, double(h) / kFrameHeight);
            dw = std::max(1, static_cast<int>(kFrameWidth * fit));
            dh = std::max(1, static_cast<int>(kFrameHeight * fit));
        }
        return {(w - dw) / 2, (h - dh) / 2, dw, dh};
    }

    // Window coordinates back to framebuffer pixels.
    int FrameX(int windowX) const { return ToFrame(windowX, true); }
    int FrameY(int windowY) const { return ToFrame(windowY, false); }
    int ToFrame(int v, bool horizontal) const {
        int outW = 0, outH = 0, winW = 1, winH = 1;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        SDL_GetWindowSize(window_, &winW, &winH);
        const SDL_Rect dst = Destination();
        if (horizontal) {
            const double out = double(v) * outW / std::max(winW, 1);
            return std::clamp(static_cast<int>((out - dst.x) * kFrameWidth / dst.w), 0, kFrameWidth - 1);
        }
        const double out = double(v) * outH / std::max(winH, 1);
        return std::clamp(static_cast<int>((out - dst.y) * kFrameHeight / dst.h), 0, kFrameHeight - 1);
    }

    bool NeedsPresent() const {
        const PointerState p = PeekPointer();
        return forcePresent_ || Screen().ChangeCount() != presentedChanges_ || PointerVisible() != presentedCursor_ ||
               (PointerVisible() && (p.x != presentedX_ || p.y != presentedY_));
    }

    void Present() {
        const std::uint8_t* pixels = Screen().Pixels();
        for (std::size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = palette_[pixels[i] & 15];
        const PointerState p = PeekPointer();
        if (PointerVisible()) DrawArrow(p.x, p.y);
        SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kFrameWidth * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect dst = Destination();
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
        presentedChanges_ = Screen().ChangeCount();
        presentedCursor_ = PointerVisible();
        presentedX_ = p.x;
        presentedY_ = p.y;
        forcePresent_ = false;
        lastPresentMs_ = WallClockMs();
    }

    void DrawArrow(int x0, int y0) {
        for (std::size_t row = 0; row < kArrow.size(); ++row) {
            const int y = y0 + static_cast<int>(row);
            if (y >= kFrameHeight) break;
            for (int col = 0; kArrow[row][col] != '\0'; ++col) {
                const int x = x0 + col;
                const char c = kArrow[row][col];
                if (x >= kFrameWidth || c == ' ') continue;
                rgb_[static_cast<std::size_t>(y * kFrameWidth + x)] = c == '#' ? palette_[0] : palette_[15];
            }
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool videoStarted_ = false;
    bool lost_ = false;
    bool fullScreen_ = false;
    bool forcePresent_ = true;
    unsigned buttons_ = 0;
    std::uint64_t lastPressMs_ = 0;
    std::array<std::uint32_t, 16> palette_{};
    std::vector<std::uint32_t> rgb_ = std::vector<std::uint32_t>(kFrameWidth * kFrameHeight);
    std::uint64_t changesAtLastPump_ = 0;
    std::uint64_t presentedChanges_ = ~std::uint64_t{0};
    bool presentedCursor_ = false;
    int presentedX_ = -1, presentedY_ = -1;
    std::uint64_t lastPresentMs_ = 0;
};

}  // namespace

std::unique_ptr<DisplayBackend> MakeWindowDisplay(std::string& whyNot) {
    whyNot.clear();
    if (VideoDriverIsDummy()) return nullptr;  // headless, as asked
    if (NoDisplayServer()) {
        whyNot = DisplayNames().empty() ? "no display (DISPLAY and WAYLAND_DISPLAY are not set)" : NoAnswer();
        return nullptr;
    }
    auto window = std::make_unique<WindowDisplay>();
    if (!window->Open(whyNot)) return nullptr;
    return window;
}
