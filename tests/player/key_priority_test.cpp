// The order in which keys are rendered.
#include <gtest/gtest.h>

#include <vector>

#include "player/key_priority.h"

namespace {

// Every key in the order NextKeyToRender gives them.
std::vector<int> Order(const PlayHints& hints, int home) {
    // Plays the part of the renderer: each key handed out is marked as taken before the next is
    // asked for, until a negative result says that none is left.
    std::array<bool, kPlayerKeys> taken{};
    std::vector<int> order;
    for (int k; (k = NextKeyToRender(taken, hints, home)) >= 0;) {
        order.push_back(k);
        taken[static_cast<std::size_t>(k)] = true;
    }
    return order;
}

TEST(KeyPriority, WithNothingPlayedKeysGoOutwardFromTheHomeKey) {
    PlayHints hints;
    const std::vector<int> order = Order(hints, 36);
    ASSERT_EQ(order.size(), 72u);
    // At equal distance the lower key comes first.
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{36, 35, 37, 34, 38}));
    // Key 0 is 36 steps from home and key 71 only 35, so key 0 is left for last.
    EXPECT_EQ(order.back(), 0);  // 36 keys below, 35 above
}

TEST(KeyPriority, HeldKeysFirstThenRecentKeysThenOutwardFromThem) {
    PlayHints hints;
    hints.Played(10);
    hints.Played(50);
    hints.Played(60);
    hints.Played(20);  // the most recent
    // Bit n of the first word stands for key n, up to 63.
    hints.SetHeld((std::uint64_t{1} << 50) | (std::uint64_t{1} << 60), 0);
    const std::vector<int> order = Order(hints, 36);
    ASSERT_EQ(order.size(), 72u);
    // Of the held keys, 60 was played after 50 and leads. The recent keys 20 and 10 follow, then
    // the neighbours one step from each anchor: 19 and 21 around 20, 59 and 61 around 60, 49 and
    // 51 around 50.
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 9)),
              (std::vector<int>{60, 50, 20, 10, 19, 21, 59, 61, 49}));  // anchors by recency: 20, 60, 50, 10
    EXPECT_EQ(order[9], 51);
}

TEST(KeyPriority, AHeldKeyAboveSixtyThreeCounts) {
    PlayHints hints;
    // The second word starts at key 64, so key 70 is its bit 6.
    hints.SetHeld(0, std::uint64_t{1} << (70 - 64));
    // With home at 0, key 70 would come close to last if it were not held.
    EXPECT_EQ(Order(hints, 0).front(), 70);
}

}  // namespace
