#pragma once

// BMP files for the picture tests. BMP keeps its size in plain little-endian fields
// without a checksum, so a changed claim reaches the reader as is.
#include <string>

#include <QBuffer>
#include <QImage>

namespace lum2wui_test {

// Offsets of the fields of a BMP file with a 40-byte information header.
inline constexpr int kBmpWidthOffset = 18;
inline constexpr int kBmpHeightOffset = 22;

// `picture` as a BMP file (24 bits a pixel for an opaque picture).
inline std::string bmpOf(const QImage& picture) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return buffer.data().toStdString();
}

// Writes `value` into the little-endian 32-bit field at `offset`.
inline void putField(std::string& bytes, int offset, int value) {
    for (int i = 0; i < 4; ++i) {
        bytes[std::size_t(offset + i)] = static_cast<char>((unsigned(value) >> (8 * i)) & 0xFF);
    }
}

// A 2 x 2 BMP of 70 bytes whose header then claims width x height pixels.
inline std::string bmpHeaderClaiming(int width, int height) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    std::string bytes = bmpOf(picture);
    putField(bytes, kBmpWidthOffset, width);
    putField(bytes, kBmpHeightOffset, height);
    return bytes;
}

} // namespace lum2wui_test
