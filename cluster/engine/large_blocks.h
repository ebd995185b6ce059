#pragma once
// An allocator for the engine's large arrays (an N x N matrix is 16 MB at 2000 patterns):
// blocks of a few megabytes or more are aligned to 2 MiB and get huge pages before their
// first touch, so that a fresh matrix costs a few faults instead of thousands. Smaller blocks
// come from the ordinary heap.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/huge_pages.h"

namespace trovclus {

template <class T>
struct LargeAllocator {
    using value_type = T;
    static constexpr std::size_t kLarge = std::size_t{4} << 20;
    static constexpr std::align_val_t kAlign{std::size_t{2} << 20};

    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge) return std::allocator<T>().allocate(n);
        T* p = static_cast<T*>(::operator new(bytes, kAlign));
        trov::PreferHugePages(p, bytes);
        return p;
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLarge) std::allocator<T>().deallocate(p, n);
        else ::operator delete(p, kAlign);
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector whose large contents get huge pages.
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace trovclus
