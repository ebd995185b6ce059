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
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace trovclus {

namespace large_blocks {

inline constexpr std::size_t kLarge = std::size_t{4} << 20;

// A block of at least bytes (kLarge or more), from the pool where one of its size or of up to
// twice it waits. With zeroed, its first bytes are zero: a block taken from the system is
// left untouched (its pages are zero until written), one from the pool is cleared.
void* Take(std::size_t bytes, bool zeroed = false);
// Gives a block of Take back.
void Give(void* block, std::size_t bytes) noexcept;
// Frees every block the pool holds.
void ReleaseAll() noexcept;

// Room for n elements: a block of Take when large, else from the ordinary heap; zeroed: all
// zero.
template <class T>
T* Allocate(std::size_t n, bool zeroed) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kLarge) return static_cast<T*>(Take(bytes, zeroed));
    T* p = std::allocator<T>().allocate(n);
    if (zeroed) std::memset(static_cast<void*>(p), 0, bytes);
    return p;
}
// Gives back the room of Allocate.
template <class T>
void Deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kLarge) std::allocator<T>().deallocate(p, n);
    else Give(p, n * sizeof(T));
}

}  // namespace large_blocks

template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return large_blocks::Allocate<T>(n, false); }
    void deallocate(T* p, std::size_t n) noexcept { large_blocks::Deallocate(p, n); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector whose large contents get huge pages and are reused.
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// As LargeAllocator, but every block comes out zero and constructing an element of a trivial
// type without a value leaves it as it is: a vector(n) of this allocator holds zeros without
// writing them, so that the pages of an array a run never uses are never touched. Only for
// storage that is sized by construction (a vector that shrinks and grows again would show old
// contents).
template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() noexcept = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return large_blocks::Allocate<T>(n, true); }
    void deallocate(T* p, std::size_t n) noexcept { large_blocks::Deallocate(p, n); }
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        if constexpr (!std::is_trivially_default_constructible_v<U>) ::new (static_cast<void*>(p)) U();
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace trovclus
