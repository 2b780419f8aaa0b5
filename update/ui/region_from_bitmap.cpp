#include "update/ui/region_from_bitmap.h"

#include <array>
#include <cstdint>

namespace update_ui {
namespace {

constexpr int kRoomStep = 40;
constexpr QRgb kColourBits = 0x00FFFFFF;

class RunCollector {
public:
    explicit RunCollector(int rows) {
        m_result.room = rows;
        m_result.rects.reserve(static_cast<std::size_t>(rows));
    }

    // One row y of width pixels; opaque(x) tells whether pixel x differs from the key.
    template <typename Opaque>
    void addRow(int y, int width, Opaque opaque) {
        int x = 0;
        while (x < width) {
            while (x < width && !opaque(x)) {
                ++x;
            }
            if (x == width) {
                return;
            }
            const int start = x;
            while (x < width && opaque(x)) {
                ++x;
            }
            m_result.rects.emplace_back(start, y, x - start, 1);
            if (static_cast<int>(m_result.rects.size()) == m_result.room) {
                m_result.room += kRoomStep;
            }
        }
    }

    KeyedRects take() { return std::move(m_result); }

private:
    KeyedRects m_result;
};

// Calls addRow for every row with a predicate on that row's pixels of type Pixel.
template <typename Pixel, typename Opaque>
KeyedRects collect(const QImage& bitmap, Opaque opaque) {
    RunCollector runs(bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(bitmap.constScanLine(y));
        runs.addRow(y, bitmap.width(), [row, &opaque](int x) { return opaque(row, x); });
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
