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

void StateThrottle::Offer(InstrumentStatePtr state, Clock::time_point now) {
    if (!state) return;
    if (!sentOnce_ || now - lastSent_ >= interval_) {
        Send(std::move(state), now);
    } else {
        pending_ = std::move(state);
    }
}

void StateThrottle::Poll(Clock::time_point now) {
    if (pending_ && now - lastSent_ >= interval_) Send(std::move(pending_), now);
}

void StateThrottle::Flush() {
    if (pending_) Send(std::move(pending_), Clock::now());
}
