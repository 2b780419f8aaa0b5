#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include "lum2wui/document/decoded_budget.h"
#include "lum2wui/document/skin_document.h"

namespace lum2wui {

// From this device pixel ratio on, a picture with a twin of twice its size beside it
// (NAME@2x.EXT beside NAME.EXT) is drawn from the twin: below it, the twin's extra
// detail would be thrown away again by scaling down.
inline constexpr double kSharpRatio = 1.5;

// The decoded picture kept beside an image entry: the part of the picture that the
// document's controls show, decoded on the first draw that needs it and paid for
// from the document's budget of decoded bytes. A picture that failed to load (a
// missing or hostile file, or one past the budget) stays failed until the document is
// opened again, so a broken file is not read on every paint.
class ControlPicture final : public Attachment {
public:
    // Decodes `first` of the picture at `path` (none: the name was refused), or, when
    // that cannot be had, `fallback`; failed when neither can.
    ControlPicture(const std::optional<std::string>& path, DecodedBudget& budget,
                   const QRect& first, const QRect& fallback);
    ~ControlPicture() override;
    ControlPicture(const ControlPicture&) = delete;
    ControlPicture& operator=(const ControlPicture&) = delete;

    bool usable() const { return !m_pixels.isNull(); }

    // True when every pixel of `area` (picture pixels) that lies in the picture is
    // decoded; decodes a larger part, from the file named when the picture was first
    // loaded, when it is not and the budget allows. False for a failed picture.
    bool cover(const QRect& area);

    // The decoded part (RGB32, or ARGB32 when it has transparency); null when failed.
    const QImage& pixels() const { return m_pixels; }
    // Where pixels() starts in the picture: picture pixel p is pixels() pixel
    // p - origin().
    QPoint origin() const { return m_area.topLeft(); }

    // pixels() with every pixel whose red, green and blue equal those of `key`
    // transparent (the key's alpha is ignored); null when the budget has no room for
    // the copy. The copy for the last key is kept, so a host drawing with one key
    // pays for it once.
    const QImage& keyed(QRgb key);

    // The picture's twin of twice its size, covering `area` (this picture's pixels)
    // doubled; null when this picture failed, there is no twin, it cannot be read, its
    // size is not exactly twice this picture's, or the budget has no room for the part.
    // The twin is looked for once: a broken one is not read on every paint.
    ControlPicture* sharp(const QRect& area);

private:
    bool decode(const QRect& area);
    void dropKeyed();

    std::optional<std::string> m_path;
    DecodedBudget& m_budget;
    QImage m_pixels;
    QRect m_area;  // picture pixels held by m_pixels
    QRect m_whole; // the whole picture
    BudgetShare m_share;
    std::optional<QRgb> m_key;
    QImage m_keyed;
    BudgetShare m_keyedShare;
    bool m_sharpSought = false;
    std::unique_ptr<ControlPicture> m_sharp;
};

// The picture of the image entry that `control` shows, covering `area` (picture
// pixels) where it can; null when the document files no image under the control's
// image id. Loaded on first need from the document's picture path, together with the
// cells of the document's other controls of the same image, so that they share one
// decoding. The result may be unusable, or may not cover `area` (see
// ControlPicture::cover). Owned by the entry.
ControlPicture* controlPicture(SkinDocument& document, const _struct_ctl& control,
                               const QRect& area);

// The cell of `control`: imgX, imgY, imgW, imgH.
QRect cellOf(const _struct_ctl& control);

} // namespace lum2wui
