/*
 * Hands out images over pixel buffers kept in one process-wide list behind a mutex. FrameBuffer
 * takes a free buffer of exactly the needed byte count or allocates one. QImage calls GiveBack
 * when the last copy goes, which returns the buffer to the list.
 */
#include "views/oglwindow/frame_buffers.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace trov::views {

namespace {

// Enough for the frames a pool of writers holds at once; more are freed.
constexpr std::size_t kKept = 16;

struct Buffer {
    std::size_t bytes = 0;
    std::unique_ptr<uchar[]> data;
};

struct Buffers {
    std::mutex mutex;
    std::vector<Buffer> free;
};

// Never destroyed: images may outlive everything else.
Buffers& Pool() {
    static auto* pool = new Buffers;
    return *pool;
}

// QImage's cleanup function, which owns the Buffer released to it. With kKept buffers already
// free, the unique_ptr deletes this one, after the lock is dropped because it was declared first.
void GiveBack(void* info) {
    std::unique_ptr<Buffer> buffer(static_cast<Buffer*>(info));
    Buffers& pool = Pool();
    std::lock_guard lock(pool.mutex);
    if (pool.free.size() < kKept) pool.free.push_back(std::move(*buffer));
}

}  // namespace

QImage FrameBuffer(QSize size, QImage::Format format) {
    if (size.isEmpty()) return {};
    const qsizetype line = static_cast<qsizetype>(size.width()) * 4;
    auto buffer = std::make_unique<Buffer>();
    buffer->bytes = static_cast<std::size_t>(line) * static_cast<std::size_t>(size.height());
    {
        Buffers& pool = Pool();
        std::lock_guard lock(pool.mutex);
        for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
            // Only an exact match serves: 800 x 600 and 600 x 800 both need 1920000 bytes and can
            // swap buffers.
            if (it->bytes != buffer->bytes) continue;
            buffer->data = std::move(it->data);
            pool.free.erase(it);
            break;
        }
    }
    if (!buffer->data) buffer->data.reset(new (std::nothrow) uchar[buffer->bytes]);
    if (!buffer->data) return {};
    uchar* data = buffer->data.get();
    return QImage(data, size.width(), size.height(), line, format, GiveBack, buffer.release());
}

}  // namespace trov::views
