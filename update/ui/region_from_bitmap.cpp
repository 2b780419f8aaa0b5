#include "update/ui/region_from_bitmap.h"

#include <array>
#include <cstdint>

#include "platform/flag_runs.h"

namespace update_ui {
namespace {

constexpr QRgb kColourBits = 0x00FFFFFF;

// Each row is first turned into one flag byte per pixel (1 opaque, 0 key colour)
// whose runs become rectangles (platform/flag_runs.h). (Walking the pixels one by
// one and branching on each took about 1.6 times as long as Qt's key mask.)
class RunCollector {
public:
    RunCollector(int width, int rows)
        : m_flags(static_cast<std::size_t>(width)) {
        m_result.rects.reserve(static_cast<std::size_t>(rows));
    }

    // Room for the flags of one row, to be filled before addRow.
    std::uint8_t* flags() { return m_flags.data(); }

    // Adds the runs of the flags as rectangles of row y.
    void addRow(int y) {
        platform::forEachRunOfOnes(
            m_flags.data(), m_flags.size(), [this, y](std::size_t begin, std::size_t end) {
                m_result.rects.emplace_back(static_cast<int>(begin), y,
                                            static_cast<int>(end - begin), 1);
            });
    }

    KeyedRects take() { return std::move(m_result); }

private:
    std::vector<std::uint8_t> m_flags;
    KeyedRects m_result;
};

// Collects the runs of every row; opaque(row, x) tells whether pixel x of a row
// of Pixel values differs from the key.
template <typename Pixel, typename Opaque>
KeyedRects collect(const QImage& bitmap, Opaque opaque) {
    const int width = bitmap.width();
    RunCollector runs(width, bitmap.height());
    std::uint8_t* const flags = runs.flags();
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(bitmap.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            flags[x] = opaque(row, x) ? 1 : 0;
        }
        runs.addRow(y);
    }
    return runs.take();
}

KeyedRects fromIndexed(const QImage& bitmap, QRgb key) {
    std::array<bool, 256> opaqueIndex;
    opaqueIndex.fill(true);
    const QList<QRgb> palette = bitmap.colorTable();
    for (qsizetype i = 0; i < palette.size() && i < 256; ++i) {
        opaqueIndex[static_cast<std::size_t>(i)] = ((palette[i] ^ key) & kColourBits) != 0;
    }
    return collect<std::uint8_t>(
        bitmap, [&opaqueIndex](const std::uint8_t* row, int x) { return opaqueIndex[row[x]]; });
}

KeyedRects from565(const QImage& bitmap, QRgb key) {
    const auto key565 = static_cast<std::uint16_t>(((qRed(key) >> 3) << 11) |
                                                   ((qGreen(key) >> 2) << 5) | (qBlue(key) >> 3));
    return collect<std::uint16_t>(
        bitmap, [key565](const std::uint16_t* row, int x) { return row[x] != key565; });
}

// first, second, third: the key's bytes in the picture's memory order.
KeyedRects fromThreeBytes(const QImage& bitmap, int first, int second, int third) {
    return collect<std::uint8_t>(bitmap, [first, second, third](const std::uint8_t* row, int x) {
        const std::uint8_t* pixel = row + 3 * x;
        return pixel[0] != first || pixel[1] != second || pixel[2] != third;
    });
}

KeyedRects from32(const QImage& bitmap, QRgb key) {
    const QRgb colour = key & kColourBits;
    return collect<QRgb>(
        bitmap, [colour](const QRgb* row, int x) { return (row[x] & kColourBits) != colour; });
}

} // namespace

KeyedRects keyedRectsFromBitmap(const QImage& bitmap, QRgb key) {
    switch (bitmap.format()) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_Indexed8:
        return fromIndexed(bitmap, key);
    case QImage::Format_RGB16:
        return from565(bitmap, key);
    case QImage::Format_RGB888:
        return fromThreeBytes(bitmap, qRed(key), qGreen(key), qBlue(key));
    case QImage::Format_BGR888:
        return fromThreeBytes(bitmap, qBlue(key), qGreen(key), qRed(key));
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return from32(bitmap, key);
    default:
        // No caller passes other depths; a conversion keeps them working.
        return from32(bitmap.convertToFormat(QImage::Format_ARGB32), key);
    }
}

QRegion RegionFromBitmap(const QImage& bitmap, QRgb key) {
    const KeyedRects keyed = keyedRectsFromBitmap(bitmap, key);
    QRegion region;
    // The rectangles already are what setRects asks for: sorted by row, then by
    // column, not overlapping, never touching inside a row, and one row high.
    region.setRects(keyed.rects.data(), static_cast<int>(keyed.rects.size()));
    return region;
}

} // namespace update_ui
