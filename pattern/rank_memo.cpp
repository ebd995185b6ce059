/*
 * Serves a rank order from one stored entry while the values still match, and otherwise sorts them
 * and replaces the entry.
 */
#include "pattern/rank_memo.h"

#include <algorithm>
#include <cstring>

#include "pattern/similarity.h"

namespace trov::pattern {

std::shared_ptr<const RankMemo::Order> RankMemo::OrderOf(const float* y, std::int32_t n) const {
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    std::shared_ptr<const Entry> kept;
    {
        std::lock_guard lock(mutex_);
        // Copying the pointer keeps the entry alive if another thread replaces it, so the
        // comparison can run outside the lock.
        kept = entry_;
    }
    // Compared as bytes: the same bits give the same order, whatever the values are.
    if (kept && kept->values.size() == count && (count == 0 || std::memcmp(kept->values.data(), y, count * sizeof(float)) == 0))
        return {kept, &kept->order};
    auto fresh = std::make_shared<Entry>();
    fresh->values.assign(y, y + count);
    fresh->order = RankOrder(y, n);
    std::shared_ptr<const Entry> made = fresh;
    {
        std::lock_guard lock(mutex_);
        entry_ = made;
    }
    // The returned pointer addresses the order but shares ownership of the whole entry.
    return {made, &made->order};
}

}  // namespace trov::pattern
