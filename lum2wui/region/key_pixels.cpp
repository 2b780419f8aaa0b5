#include "lum2wui/region/key_pixels.h"

#include "platform/flag_runs.h"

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

// One flag byte per pixel (1 key colour), then their runs: see platform/flag_runs.h.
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
    const int base = left + shift;
    platform::forEachRunOfOnes(flags, count, [&runs, base](std::size_t begin, std::size_t end) {
        runs.append(base + static_cast<int>(begin), base + static_cast<int>(end));
    });
}

} // namespace lum2wui
