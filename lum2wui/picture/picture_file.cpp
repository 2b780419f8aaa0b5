#include "lum2wui/picture/picture_file.h"

#include <QImageReader>
#include <QString>

namespace lum2wui {
namespace {

// Bytes a decoded picture takes at most: Qt decodes into 32-bit pixels.
constexpr qint64 kBytesPerPixel = 4;

bool withinAllocationLimit(QSize size) {
    const int limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0) {
        return true; // the host lifted the limit
    }
    const qint64 bytes = qint64(size.width()) * size.height() * kBytesPerPixel;
    return bytes <= qint64(limitMegabytes) * 1024 * 1024;
}

} // namespace

QImage readPictureFile(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Pictures are drawn as stored, as Windows builds of the lobby client draw them.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.isEmpty() || !withinAllocationLimit(size))) {
        return {};
    }
    QImage picture = reader.read();
    if (picture.isNull() || !withinAllocationLimit(picture.size())) {
        return {};
    }
    return picture;
}

} // namespace lum2wui
