#include "player/key_priority.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The most recently played keys, most recent first (at most kRecentKeys).
std::vector<int> RecentKeys(const PlayHints& hints) {
    std::vector<std::pair<std::uint32_t, int>> played;
    for (int k = 0; k < kPlayerKeys; ++k) {
        if (hints.Stamp(k) != 0) played.emplace_back(hints.Stamp(k), k);
    }
    std::sort(played.begin(), played.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> keys;
    for (std::size_t i = 0; i < played.size() && i < static_cast<std::size_t>(kRecentKeys); ++i) {
        keys.push_back(played[i].second);
    }
    return keys;
}

}  // namespace

int NextKeyToRender(const std::array<bool, kPlayerKeys>& taken, const PlayHints& hints, int homeKey) {
    const auto free = [&](int k) { return !taken[static_cast<std::size_t>(k)]; };
    // Held keys, the most recently played first.
    int best = -1;
    for (int k = 0; k < kPlayerKeys; ++k) {
        if (free(k) && hints.Held(k) && (best < 0 || hints.Stamp(k) > hints.Stamp(best))) best = k;
    }
    if (best >= 0) return best;
    std::vector<int> recent = RecentKeys(hints);
    for (int k : recent) {
        if (free(k)) return k;
    }
    if (recent.empty()) recent.push_back(std::clamp(homeKey, 0, kPlayerKeys - 1));
    // Outward: the free key nearest to a recent key; on a tie the more
    // recent anchor, then the lower key.
    int bestDistance = kPlayerKeys + 1;
    for (std::size_t a = 0; a < recent.size(); ++a) {
        for (int d = 0; d < bestDistance; ++d) {
            const int below = recent[a] - d;
            const int above = recent[a] + d;
            const int k = below >= 0 && free(below) ? below : above < kPlayerKeys && free(above) ? above : -1;
            if (k >= 0) {
                bestDistance = d;
                best = k;
                break;
            }
        }
    }
    return best;
}
