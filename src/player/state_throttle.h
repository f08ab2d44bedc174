// Passes states on at most once per interval while a gesture (a drag of a
// slider or a curve point) produces them, and always the last one when the
// gesture ends. For one control thread.
#pragma once

#include <chrono>
#include <functional>

#include "player/instrument_state.h"

class StateThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(InstrumentStatePtr)>;

    // `sink` receives the states passed on (e.g. Player::SetState).
    explicit StateThrottle(Sink sink, std::chrono::milliseconds interval = std::chrono::milliseconds(30));

    // A new state at time `now`: passed on at once when the interval since
    // the last one passed on has elapsed, else kept (replacing any kept one).
    void Offer(InstrumentStatePtr state, Clock::time_point now = Clock::now());
    // Passes on the kept state when its interval has elapsed (call it from
    // the polling loop so a pause in the drag is heard).
    void Poll(Clock::time_point now = Clock::now());
    // The gesture ended: passes on the kept state, if any, at once. `now` is
    // on the clock Offer and Poll are given (the interval counts from it).
    void Flush(Clock::time_point now = Clock::now());
    bool HasPending() const { return pending_ != nullptr; }

private:
    void Send(InstrumentStatePtr state, Clock::time_point now);
    bool Due(Clock::time_point now) const;

    Sink sink_;
    std::chrono::milliseconds interval_;
    InstrumentStatePtr pending_;
    Clock::time_point lastSent_{};
    bool sentOnce_ = false;
};
