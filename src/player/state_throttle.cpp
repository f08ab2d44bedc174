#include "player/state_throttle.h"

#include <utility>

StateThrottle::StateThrottle(Sink sink, std::chrono::milliseconds interval)
    : sink_(std::move(sink)), interval_(interval) {}

void StateThrottle::Send(InstrumentStatePtr state, Clock::time_point now) {
    pending_.reset();
    lastSent_ = now;
    sentOnce_ = true;
    sink_(std::move(state));
}

// A clock that went back (the caller's clock was swapped for another, as
// when a scripted display takes over) counts as the interval having passed.
bool StateThrottle::Due(Clock::time_point now) const {
    return !sentOnce_ || now < lastSent_ || now - lastSent_ >= interval_;
}

void StateThrottle::Offer(InstrumentStatePtr state, Clock::time_point now) {
    if (!state) return;
    if (Due(now)) {
        Send(std::move(state), now);
    } else {
        pending_ = std::move(state);
    }
}

void StateThrottle::Poll(Clock::time_point now) {
    if (pending_ && Due(now)) Send(std::move(pending_), now);
}

void StateThrottle::Flush(Clock::time_point now) {
    if (pending_) Send(std::move(pending_), now);
}
