/*
 * Keeps one decoded picture per image entry, in a single pixel format. A copy made transparent
 * where pixels match a colour key is built on demand and cached for the last key used.
 * controlPicture finds the entry by the control's image id and attaches the decoded picture the
 * first time it is needed. A failed load stays attached, so later calls do not read the file
 * again.
 */
#include "lum2wui/drawing/control_picture.h"

#include "lum2wui/picture/picture_file.h"

namespace lum2wui {
namespace {

// The red, green and blue bits of a 0xAARRGGBB value.
constexpr QRgb kColourBits = 0x00FFFFFF;

// One format for every picture: drawing needs no conversion of opaque pictures, and
// keying compares the stored colours, not premultiplied ones.
QImage drawingFormat(const QImage& decoded) {
    // A failed decode stays null, which makes usable() false.
    if (decoded.isNull()) {
        return {};
    }
    return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

} // namespace

ControlPicture::ControlPicture(const QImage& decoded)
    : m_picture(drawingFormat(decoded)) {}

// Masking first means keys that differ only in alpha share the cache: 0xFF00FF00 and 0x0000FF00
// both become 0x0000FF00. The first call always builds the copy, because m_key starts empty.
const QImage& ControlPicture::keyed(QRgb key) {
    key &= kColourBits;
    if (m_key == key) {
        return m_keyed;
    }
    // A 32-bit, non-premultiplied copy lets each pixel be compared by its stored colour.
    QImage keyed = m_picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((line[x] & kColourBits) == key) {
                // 0 is fully transparent.
                line[x] = 0;
            }
        }
    }
    // Stored premultiplied, so later draws need no conversion.
    m_keyed = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_key = key;
    return m_keyed;
}

ControlPicture* controlPicture(SkinDocument& document, const _struct_ctl& control) {
    ImageEntry* entry = document.findImage(control.image);
    if (entry == nullptr) {
        return nullptr;
    }
    // Created once; a failed load is attached too, so it is not retried.
    if (!entry->picture) {
        entry->picture =
            std::make_unique<ControlPicture>(readPictureFile(document.picturePath(*entry)));
    }
    // Null when the entry's attachment is of another Attachment type.
    return dynamic_cast<ControlPicture*>(entry->picture.get());
}

} // namespace lum2wui
