#pragma once

#include <optional>

#include <QImage>
#include <QRgb>

#include "lum2wui/document/skin_document.h"

namespace lum2wui {

// The decoded picture kept beside an image entry. Decoded once, on the first draw
// that needs it; a picture that failed to load stays, unusable, until the document is
// opened again, so a broken file is not read on every paint.
class ControlPicture final : public Attachment {
public:
    // `decoded` is null when loading failed.
    explicit ControlPicture(const QImage& decoded);

    bool usable() const { return !m_picture.isNull(); }

    // The picture (RGB32, or ARGB32 when it has transparency); null when unusable.
    const QImage& picture() const { return m_picture; }

    // The picture with every pixel whose red, green and blue equal those of `key`
    // transparent (the key's alpha is ignored). The copy for the last key is kept, so
    // a host drawing with one key pays for it once.
    const QImage& keyed(QRgb key);

private:
    QImage m_picture;
    std::optional<QRgb> m_key;
    QImage m_keyed;
};

// The picture of the image entry that `control` shows, loaded on first need from the
// document's picture path; null when the document files no image under the control's
// image id. The result may be unusable (see ControlPicture). Owned by the entry.
ControlPicture* controlPicture(SkinDocument& document, const _struct_ctl& control);

} // namespace lum2wui
