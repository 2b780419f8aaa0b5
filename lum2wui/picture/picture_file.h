#pragma once

#include <cstdint>
#include <string>

#include <QImage>
#include <QRect>

namespace lum2wui {

// Part of a picture file, decoded.
struct PicturePart {
    QImage pixels; // the pixels of `area`, as decoded; null when the file was refused
    QRect area;    // picture pixels: the part asked for, inside the picture
    QSize size;    // the whole picture's size, as its header states it
};

// Decodes the part `wanted` (picture pixels, clipped to the picture) of the picture
// file at `path` (UTF-8; any format Qt reads, drawn as stored). A part that misses
// the picture decodes its top left pixel instead, so a file that cannot be decoded
// is still found out.
//
// The file is refused, with nothing decoded, when it is missing, unreadable, not a
// regular file (a FIFO would block, a device never ends), empty, of a size its
// header does not state, an uncompressed BMP shorter than its header says, or when
// decoding would hold more than `allowance` bytes or pass Qt's image allocation limit
// (the host's setting, 128 MB unless the host changed it) at once. Formats that can
// decode a part alone (Qt's JPEG reader can) hold only the part; the others decode
// the whole picture for a moment and keep the part.
PicturePart readPicturePart(const std::string& path, const QRect& wanted, std::uint64_t allowance);

// Bytes a decoded picture of `size` takes at most: Qt decodes into at most 32 bits a
// pixel.
std::uint64_t decodedBytes(QSize size);

} // namespace lum2wui
