#include "lum2wui/picture/bmp_extent.h"

#include <string>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "lum2wui/picture/tests/bmp_bytes.h"

namespace {

using lum2wui_test::bmpHeaderClaiming;
using lum2wui_test::bmpOf;
using lum2wui_test::putField;

constexpr int kCompressionOffset = 30;
constexpr int kRunLength8 = 1;

QImage opaque(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    return picture;
}

std::string cut(std::string bytes, std::size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::string withField(std::string bytes, int offset, int value) {
    putField(bytes, offset, value);
    return bytes;
}

// A BMP with the 12-byte header of old OS/2 files: 16-bit width and height.
std::string coreHeaderClaiming(int width, int height) {
    std::string bytes = "BM" + std::string(24, '\0');
    putField(bytes, 2, 26);  // file size
    putField(bytes, 10, 26); // pixels start after the headers
    putField(bytes, 14, 12);
    bytes[18] = char(width & 0xFF);
    bytes[19] = char(width >> 8);
    bytes[20] = char(height & 0xFF);
    bytes[21] = char(height >> 8);
    bytes[22] = 1;  // planes
    bytes[24] = 24; // bits a pixel
    return bytes;
}

std::string png() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    opaque(4, 4).save(&buffer, "PNG");
    return buffer.data().toStdString();
}

TEST(BmpShorterThanItsHeader, JudgesTheRowsAnUncompressedHeaderClaims) {
    // 3 pixels of 24 bits: 9 bytes a row, padded to 12.
    const std::string threeWide = bmpOf(opaque(3, 2));
    const struct {
        const char* label;
        std::string bytes;
        bool shorter;
    } cases[] = {
        {"a whole BMP", bmpOf(opaque(20, 20)), false},
        {"one byte short", cut(bmpOf(opaque(20, 20)), 1), true},
        {"70 bytes claiming 5000 x 5000", bmpHeaderClaiming(5000, 5000), true},
        {"claiming 5000 rows stored top down", bmpHeaderClaiming(5000, -5000), true},
        {"claiming 2^31 - 1 pixels a side", bmpHeaderClaiming(0x7FFFFFFF, 0x7FFFFFFF), true},
        {"the last row without its padding", cut(threeWide, 3), false},
        {"the last row cut into", cut(threeWide, 4), true},
        {"pixels said to start past the end", withField(bmpOf(opaque(2, 2)), 10, 1000), true},
        {"compressed rows: the header fixes no length",
         withField(bmpHeaderClaiming(5000, 5000), kCompressionOffset, kRunLength8), false},
        {"a 12-byte header claiming 5000 x 5000", coreHeaderClaiming(5000, 5000), true},
        {"headers cut short", "BM" + std::string(10, '\0'), true},
        {"width 0, which Qt refuses itself", bmpHeaderClaiming(0, 5000), false},
        {"a PNG", png(), false},
        {"an empty file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string_view header =
            std::string_view(c.bytes).substr(0, lum2wui::kBmpHeaderBytes);
        EXPECT_EQ(lum2wui::bmpShorterThanItsHeader(header, c.bytes.size()), c.shorter);
    }
}

} // namespace
