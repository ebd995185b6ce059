#pragma once
// The rank order of a record's series, kept with the values it was found for, so that a
// pattern compared with many others is sorted once and not once per comparison.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace trov::pattern {

class RankMemo {
public:
    using Order = std::vector<std::int32_t>;

    RankMemo() = default;
    // A copy starts empty: the memo belongs to the values of one record.
    RankMemo(const RankMemo&) {}
    RankMemo& operator=(const RankMemo&) { return *this; }

    // RankOrder of y's n values; from the memo when it was found for the same values (bit for
    // bit), else found now and kept. Safe to call from several threads.
    std::shared_ptr<const Order> OrderOf(const float* y, std::int32_t n) const;

private:
    struct Entry {
        std::vector<float> values;
        Order order;
    };
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Entry> entry_;
};

}  // namespace trov::pattern
