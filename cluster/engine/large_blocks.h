#pragma once
// An allocator for the engine's large arrays (an N x N matrix is 16 MB at 2000 patterns).
// A fresh block costs a page fault per page on first touch, and on a virtual machine the
// faults take longer than the arithmetic done in the block; a run makes and drops dozens of
// such matrices. Blocks of a few megabytes or more are therefore aligned to 2 MiB, get huge
// pages before their first touch, and go back to a pool of the engine when dropped, from
// which the next block of that size (or of up to twice it) is taken; the pool is emptied at
// the end of a run.
// Smaller blocks come from the ordinary heap. Contents start as the containers make them.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace trovclus {

namespace large_blocks {

inline constexpr std::size_t kLarge = std::size_t{4} << 20;

// A block of at least bytes (kLarge or more), from the pool where one of its size or of up to
// twice it waits.
void* Take(std::size_t bytes);
// Gives a block of Take back.
void Give(void* block, std::size_t bytes) noexcept;
// Frees every block the pool holds.
void ReleaseAll() noexcept;

}  // namespace large_blocks

template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < large_blocks::kLarge) return std::allocator<T>().allocate(n);
        return static_cast<T*>(large_blocks::Take(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < large_blocks::kLarge) std::allocator<T>().deallocate(p, n);
        else large_blocks::Give(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector whose large contents get huge pages and are reused.
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace trovclus
