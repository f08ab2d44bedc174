/*
 * Keeps a live keyboard in step with the global parameter set and settings. A constructor that has
 * a keyboard stores it in Parts, installs Observe as the pass observer and sends the first state.
 * After that Observe leads each pass to AfterPass, which compares a fresh snapshot with the last
 * one offered and lets the throttle decide when a change reaches the keyboard.
 */
#include "shell/live_session.h"

#include <cstdio>
#include <cstring>

#include "audio/live_keyboard.h"
#include "audio/midi_ports.h"
#include "audio/sound_driver.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "platform/clock.h"
#include "player/state_throttle.h"
#include "ui/screen_runner.h"

namespace {

// Observe is a plain function and carries no object, so it finds the session here.
LiveSession* gSession = nullptr;

void Observe(bool gestureGoesOn) {
    if (gSession != nullptr) gSession->AfterPass(gestureGoesOn);
}

// What a state is made of: the parameter image and the settings a build reads.
struct Offered {
    InstrumentParams params{};
    std::uint8_t rateIndex = 0, quality = 0, constDuration = 0, flats = 0;

    static Offered Now() {
        Offered o;
        o.params = gParams;
        o.rateIndex = gSettings.SampleRateIndex;
        o.quality = gSettings.HighQuality;
        o.constDuration = gSettings.ConstDuration;
        o.flats = gSettings.UseFlats;
        return o;
    }
    // The parameters are compared byte by byte, so a new field there is covered by itself; a new
    // setting has to be added to the members, to Now and to this comparison.
    bool Same(const Offered& other) const {
        return std::memcmp(&params, &other.params, sizeof params) == 0 && rateIndex == other.rateIndex &&
               quality == other.quality && constDuration == other.constDuration && flats == other.flats;
    }
};

}  // namespace

struct LiveSession::Parts {
    // The throttle's callback keeps this object's address, so Parts must stay where it was made;
    // LiveSession holds it by pointer.
    explicit Parts(std::unique_ptr<LiveKeyboard> k)
        : keyboard(std::move(k)),
          throttle([this](InstrumentStatePtr s) { keyboard->SetState(std::move(s)); }) {}

    // Declared before the throttle so that it is destroyed after it: the callback uses the
    // keyboard.
    std::unique_ptr<LiveKeyboard> keyboard;
    StateThrottle throttle;
    Offered last;
    bool offered = false;
};

LiveSession::LiveSession(const Options& options) {
    LiveOptions live;
    live.jack = options.jack;
    live.midiIn = options.midiIn;
    live.bufferFrames = options.audioBuffer;
    live.polyphony = options.polyphony;
    live.needMidi = !options.jack;
    live.say = [](const std::string& line) { std::fprintf(stderr, "kavrilon: %s\n", line.c_str()); };
    if (!options.jack && MidiSwitchedOff(options.midiIn)) return;
    auto keyboard = LiveKeyboard::Open(live, gSettings.SampleRate, &ActiveSoundDevice());
    if (!keyboard) return;
    parts_ = std::make_unique<Parts>(std::move(keyboard));
    gSession = this;
    SetPassObserver(&Observe);
    // Nothing was offered yet and no gesture is on, so this offers the current state and flushes
    // it.
    AfterPass(false);
}

LiveSession::LiveSession(std::unique_ptr<LiveKeyboard> keyboard) {
    if (!keyboard) return;
    parts_ = std::make_unique<Parts>(std::move(keyboard));
    gSession = this;
    SetPassObserver(&Observe);
    AfterPass(false);
}

LiveSession::~LiveSession() {
    // A session that opened no keyboard, or whose place a later one took, must not remove the
    // other's observer.
    if (gSession == this) {
        SetPassObserver(nullptr);
        gSession = nullptr;
    }
}

bool LiveSession::Active() const { return parts_ != nullptr; }

LiveKeyboard* LiveSession::Keyboard() { return parts_ ? parts_->keyboard.get() : nullptr; }

void LiveSession::AfterPass(bool gestureGoesOn) {
    if (!parts_) return;
    Parts& p = *parts_;
    p.keyboard->Check();
    p.keyboard->SetRate(gSettings.SampleRate);
    const Offered now = Offered::Now();
    // The program's clock, which scripted runs drive.
    const StateThrottle::Clock::time_point t{std::chrono::milliseconds(NowMs())};
    // last is the state last offered, not the one last delivered: the throttle may still hold it,
    // which is why Poll or Flush follows even when nothing changed.
    if (!p.offered || !now.Same(p.last)) {
        p.last = now;
        p.offered = true;
        p.throttle.Offer(MakeInstrumentState(gParams, gSettings), t);
    }
    if (gestureGoesOn) {
        p.throttle.Poll(t);
    } else {
        p.throttle.Flush(t);
    }
}
