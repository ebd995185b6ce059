#pragma once
// Opaque 32-bit handles over owned objects, for libraries whose callers hold integers.
// A handle is never reused while the table lives, so a stale handle finds nothing
// instead of another object.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace trov {

template <class T> class HandleTable {
public:
    using Handle = std::int32_t;

    // Takes ownership; gives 0 when the object is null or the handles are used up.
    Handle Add(std::unique_ptr<T> object) {
        if (!object) return 0;
        std::lock_guard lock(mutex_);
        if (next_ <= 0) return 0;
        Handle h = next_++;
        objects_.emplace(h, std::move(object));
        return h;
    }

    // The object behind a handle; null for 0 or for a handle not (or no longer) in the table.
    T* Get(Handle h) const {
        if (h == 0) return nullptr;
        std::lock_guard lock(mutex_);
        auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : it->second.get();
    }

    // Removes and returns the object; null when the handle is unknown.
    std::unique_ptr<T> Take(Handle h) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(h);
        if (it == objects_.end()) return nullptr;
        std::unique_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return objects_.size();
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<Handle, std::unique_ptr<T>> objects_;
    Handle next_ = 1;
};

}  // namespace trov
