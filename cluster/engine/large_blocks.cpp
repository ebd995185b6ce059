#include "cluster/engine/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "platform/huge_pages.h"

namespace trovclus::large_blocks {

namespace {

constexpr std::align_val_t kAlign{std::size_t{2} << 20};
// The pool keeps at most this much; a block beyond it is freed at once.
constexpr std::size_t kPoolLimit = std::size_t{512} << 20;

std::size_t Rounded(std::size_t bytes) {
    const auto align = static_cast<std::size_t>(kAlign);
    return (bytes + align - 1) / align * align;
}

struct Pool {
    std::mutex lock;
    std::vector<std::pair<std::size_t, void*>> blocks;  // rounded size, block
    std::vector<std::pair<void*, std::size_t>> larger;  // blocks out for a smaller size: their size
    std::size_t held = 0;
};

// A block of the system, aligned to kAlign; its pages are zero until first written.
void* Fresh(std::size_t size) {
    const auto align = static_cast<std::size_t>(kAlign);
    void* raw = mmap(nullptr, size + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + align - 1) / align * align;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + size, rawEnd = start + size + align;
    if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
    return reinterpret_cast<void*>(aligned);
}

void Free(void* block, std::size_t size) noexcept { munmap(block, size); }

Pool& ThePool() {
    static Pool* pool = new Pool;  // outlives every static that may still drop a block
    return *pool;
}

}  // namespace

void* Take(std::size_t bytes, bool zeroed) {
    const std::size_t size = Rounded(bytes);
    Pool& pool = ThePool();
    {
        // The smallest waiting block that fits and is at most twice the size: fresh memory
        // costs far more than the arithmetic in it, so a smaller array takes a larger block
        // (given back, it waits with its own size again).
        std::lock_guard<std::mutex> guard(pool.lock);
        auto best = pool.blocks.end();
        for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it)
            if (it->first >= size && it->first <= 2 * size && (best == pool.blocks.end() || it->first < best->first)) best = it;
        if (best != pool.blocks.end()) {
            void* block = best->second;
            if (best->first != size) pool.larger.emplace_back(block, best->first);
            pool.held -= best->first;
            pool.blocks.erase(best);
            if (zeroed) std::memset(block, 0, bytes);
            return block;
        }
    }
    void* block = Fresh(size);
    trov::PreferHugePages(block, size);
    return block;
}

void Give(void* block, std::size_t bytes) noexcept {
    std::size_t size = Rounded(bytes);
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        for (auto it = pool.larger.begin(); it != pool.larger.end(); ++it)
            if (it->first == block) {
                size = it->second;
                pool.larger.erase(it);
                break;
            }
        if (pool.held + size <= kPoolLimit) {
            try {
                pool.blocks.emplace_back(size, block);
                pool.held += size;
                return;
            } catch (...) {
            }
        }
    }
    Free(block, size);
}

void ReleaseAll() noexcept {
    std::vector<std::pair<std::size_t, void*>> blocks;
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        blocks.swap(pool.blocks);
        pool.held = 0;
        pool.larger.clear();
    }
    for (auto& [size, block] : blocks) Free(block, size);
}

}  // namespace trovclus::large_blocks
