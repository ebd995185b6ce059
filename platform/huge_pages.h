#pragma once
// Large working buffers (matrices of thousands of patterns, their texts) are touched once
// each, soon after they are made; page by page that is one fault per 4 KiB, which costs more
// than the work itself on a virtual machine. Asked for before their first touch, transparent
// huge pages make it one fault per 2 MiB where the system allows them (its "madvise" setting).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace trov {

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes); harmless for
// small ranges and where the system refuses.
inline void PreferHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    if (!data || bytes < 2 * kHuge) return;
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// A vector's room for `count` elements, with huge pages asked for before the elements are
// written.
template <class Vector>
void ReserveLarge(Vector& v, std::size_t count) {
    if (v.capacity() >= count) return;
    v.reserve(count);
    PreferHugePages(v.data(), v.capacity() * sizeof(*v.data()));
}

}  // namespace trov
