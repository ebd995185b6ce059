#pragma once
// The hit a pick chooses from a selection buffer: the nearest record of two names or more.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace trov::views::testing {

// The nearest hit's first two names (kind, name) as ProcessHits chooses it; (0, 0) for none.
inline std::pair<std::uint32_t, std::uint32_t> NearestHit(int hits, const std::vector<std::uint32_t>& buffer) {
    std::pair<std::uint32_t, std::uint32_t> best{0, 0};
    std::uint32_t depth = 0;
    bool found = false;
    std::size_t at = 0;
    for (int i = 0; i < hits && at + 3 <= buffer.size(); ++i) {
        const std::uint32_t n = buffer[at];
        if (n >= 2 && at + 4 < buffer.size() && (!found || buffer[at + 1] < depth)) {
            found = true;
            depth = buffer[at + 1];
            best = {buffer[at + 3], buffer[at + 4]};
        }
        at += 3 + n;
    }
    return best;
}

}  // namespace trov::views::testing
