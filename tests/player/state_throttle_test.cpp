// States of a drag reach the player at most every 30 ms, and the last one always.
#include <gtest/gtest.h>

#include <vector>

#include "player/state_throttle.h"

namespace {

using std::chrono::milliseconds;

TEST(StateThrottle, PassesAStateAtMostOncePerIntervalAndTheLastWhenTheGestureEnds) {
    std::vector<InstrumentStatePtr> sent;
    StateThrottle throttle([&](InstrumentStatePtr s) { sent.push_back(std::move(s)); });
    std::vector<InstrumentStatePtr> states;
    for (int i = 0; i < 6; ++i) states.push_back(std::make_shared<const InstrumentState>());
    const auto t0 = StateThrottle::Clock::time_point{} + milliseconds(1000);
    throttle.Offer(states[0], t0);             // the first at once
    throttle.Offer(states[1], t0 + milliseconds(10));
    throttle.Offer(states[2], t0 + milliseconds(20));
    throttle.Poll(t0 + milliseconds(29));
    ASSERT_EQ(sent.size(), 1u);
    throttle.Poll(t0 + milliseconds(30));     // a pause in the drag: the latest kept
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], states[2]);
    throttle.Offer(states[3], t0 + milliseconds(65));  // interval passed: at once
    ASSERT_EQ(sent.size(), 3u);
    throttle.Offer(states[4], t0 + milliseconds(70));
    throttle.Offer(states[5], t0 + milliseconds(71));
    EXPECT_TRUE(throttle.HasPending());
    throttle.Flush();                          // the gesture ended
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], states[5]);
    throttle.Flush();
    throttle.Poll(t0 + milliseconds(500));
    EXPECT_EQ(sent.size(), 4u);  // nothing kept, nothing more
}

// The end of a gesture counts on the caller's clock (the program's, which a
// scripted run drives), so the next gesture's first state is not held back.
TEST(StateThrottle, AFlushCountsItsIntervalOnTheCallersClock) {
    std::vector<InstrumentStatePtr> sent;
    StateThrottle throttle([&](InstrumentStatePtr s) { sent.push_back(std::move(s)); });
    const auto t0 = StateThrottle::Clock::time_point{} + milliseconds(5);
    const auto state = std::make_shared<const InstrumentState>();
    throttle.Offer(state, t0);
    throttle.Offer(state, t0 + milliseconds(10));
    throttle.Flush(t0 + milliseconds(10));
    ASSERT_EQ(sent.size(), 2u);
    throttle.Offer(state, t0 + milliseconds(40));  // 30 ms after the flush: at once
    EXPECT_EQ(sent.size(), 3u);
    throttle.Offer(state, t0);  // a clock that went back: at once too, never held
    EXPECT_EQ(sent.size(), 4u);
}

}  // namespace
