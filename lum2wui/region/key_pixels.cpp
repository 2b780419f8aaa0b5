#include "lum2wui/region/key_pixels.h"

#include <cstring>

namespace lum2wui {
namespace {

constexpr QRgb kColourBits = 0x00FFFFFF;

QImage thirtyTwoBit(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32) {
        return picture;
    }
    // Unpremultiplied, so that a half-transparent magenta pixel still reads magenta.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

KeyPixels::KeyPixels(const QImage& picture)
    : m_picture(thirtyTwoBit(picture))
    , m_flags(static_cast<std::size_t>(m_picture.width())) {}

// The row's flags are set first in a loop without branches, which the compiler runs
// on several pixels at once; the runs are then found with memchr.
void KeyPixels::appendKeyRuns(int y, int left, int right, int shift, RowRuns& runs) {
    if (left >= right) {
        return;
    }
    const auto* pixels = reinterpret_cast<const QRgb*>(m_picture.constScanLine(y)) + left;
    const auto count = static_cast<std::size_t>(right - left);
    std::uint8_t* const flags = m_flags.data();
    for (std::size_t x = 0; x < count; ++x) {
        flags[x] = (pixels[x] & kColourBits) == kRegionKey ? 1 : 0;
    }
    const std::uint8_t* const end = flags + count;
    const std::uint8_t* at = flags;
    while (at != end) {
        const auto* runStart = static_cast<const std::uint8_t*>(
            std::memchr(at, 1, static_cast<std::size_t>(end - at)));
        if (runStart == nullptr) {
            return;
        }
        at = static_cast<const std::uint8_t*>(
            std::memchr(runStart, 0, static_cast<std::size_t>(end - runStart)));
        if (at == nullptr) {
            at = end;
        }
        const int base = left + shift;
        runs.append(base + static_cast<int>(runStart - flags), base + static_cast<int>(at - flags));
    }
}

} // namespace lum2wui
