#include "pixels/LargePicture.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr qint64 HugePage = 2 << 20;
// Below this the rounding up to whole huge pages would waste too much.
constexpr qint64 SmallestInHugePages = 8 * HugePage;
} // namespace

QImage NewPicture(QSize size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 stride = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = stride * size.height();
    if (size.isEmpty() || depth == 0 || bytes < SmallestInHugePages) return QImage(size, format);
    void* memory = nullptr;
    const qint64 whole = (bytes + HugePage - 1) / HugePage * HugePage;
    if (posix_memalign(&memory, size_t(HugePage), size_t(whole)) != 0) return QImage();
    madvise(memory, size_t(whole), MADV_HUGEPAGE); // a hint: small pages work as well, only slower
    return QImage(
        static_cast<uchar*>(memory), size.width(), size.height(), stride, format,
        [](void* p) { std::free(p); }, memory);
}
