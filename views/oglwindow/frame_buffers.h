#pragma once
// Images over buffers that serve again once the image is gone: a picture a frame, each read
// into fresh memory, would have every page of it filled in anew.

#include <QImage>
#include <QSize>

namespace trov::views {

// An image of that size and 32-bit format whose content is undefined; null when out of memory.
// Its buffer goes back for the next image when the last copy of the image is gone, on any thread.
QImage FrameBuffer(QSize size, QImage::Format format);

}  // namespace trov::views
