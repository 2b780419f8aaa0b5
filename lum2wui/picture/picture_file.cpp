#include "lum2wui/picture/picture_file.h"

#include <string>

#include <unistd.h>

#include <QFile>
#include <QImageReader>

#include "lum2wui/picture/bmp_extent.h"
#include "platform/regular_file.h"

namespace lum2wui {
namespace {

constexpr std::uint64_t kBytesPerPixel = 4;
constexpr std::uint64_t kBytesPerMegabyte = 1024 * 1024;

bool withinAllocationLimit(QSize size) {
    const int limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0) {
        return true; // the host lifted the limit
    }
    return decodedBytes(size) <= std::uint64_t(limitMegabytes) * kBytesPerMegabyte;
}

std::string headerOf(int descriptor) {
    std::string header(kBmpHeaderBytes, '\0');
    const ssize_t got = ::pread(descriptor, header.data(), header.size(), 0);
    header.resize(got > 0 ? std::size_t(got) : 0);
    return header;
}

} // namespace

std::uint64_t decodedBytes(QSize size) {
    if (size.isEmpty()) {
        return 0;
    }
    return std::uint64_t(size.width()) * std::uint64_t(size.height()) * kBytesPerPixel;
}

PicturePart readPicturePart(const std::string& path, const QRect& wanted, std::uint64_t allowance) {
    platform::RegularFile file = platform::openRegularFile(path);
    if (file.status != platform::RegularFileStatus::Opened || file.size == 0 ||
        bmpShorterThanItsHeader(headerOf(file.descriptor.get()), file.size)) {
        return {};
    }
    QFile device;
    if (!device.open(file.descriptor.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return {};
    }
    file.descriptor.release();
    // The content names the format: a name's suffix may lie.
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return {}; // without a size, what decoding costs is not known beforehand
    }
    const QRect whole(QPoint(0, 0), size);
    QRect area = wanted & whole;
    if (area.isEmpty()) {
        area = QRect(0, 0, 1, 1);
    }
    const bool decodesPart = reader.supportsOption(QImageIOHandler::ClipRect);
    const QSize held = decodesPart ? area.size() : size;
    if (!withinAllocationLimit(held) || decodedBytes(held) > allowance) {
        return {};
    }
    if (area != whole) {
        reader.setClipRect(area);
    }
    const QImage pixels = reader.read();
    if (pixels.size() != area.size()) {
        return {};
    }
    return {pixels, area, size};
}

} // namespace lum2wui
