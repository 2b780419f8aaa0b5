/*
 * Keeps part of one picture file decoded, in a single drawing format, and charges its pixels to
 * the document's shared decoded budget. The first request for a picture's pixels creates a
 * ControlPicture covering every cell the document's controls show of that image, plus the
 * requested area. If that decode fails, it tries the requested area alone. Later requests widen
 * the decoded area with cover. keyed caches one copy with a key colour made transparent, and sharp
 * looks once for a twin at double size.
 */
#include "lum2wui/picture/control_picture.h"

#include "lum2wui/picture/picture_file.h"

namespace lum2wui {
namespace {

// Red, green and blue only, so keys ignore alpha.
constexpr QRgb kColourBits = 0x00FFFFFF;

// One format for every picture: drawing needs no conversion of opaque pictures, and
// keying compares the stored colours, not premultiplied ones.
QImage drawingFormat(const QImage& decoded) {
    return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

// NAME@2x.EXT for NAME.EXT, NAME@2x for a name without a suffix; the suffix is
// looked for in the file's own name only, never in a folder's.
std::string sharpName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const std::size_t suffix = dot != std::string::npos && dot > nameStart ? dot : path.size();
    return path.substr(0, suffix) + "@2x" + path.substr(suffix);
}

QRect doubled(const QRect& area) {
    // (3, 4, 10 x 5) becomes (6, 8, 20 x 10), the same cell in a picture twice as large.
    return QRect(area.topLeft() * 2, area.size() * 2);
}

QRect cellsShowing(const SkinDocument& document, std::uint16_t image) {
    // Starts as a null rectangle, so the first union is just that control's cell.
    QRect cells;
    for (const auto& [id, control] : document.controls()) {
        if (control.record->image == image) {
            cells |= cellOf(*control.record);
        }
    }
    return cells;
}

} // namespace

ControlPicture::ControlPicture(const std::optional<std::string>& path, DecodedBudget& budget,
                               const QRect& first, const QRect& fallback)
    : m_path(path)
    , m_budget(budget) {
    // The fallback is tried only if it is a different area, for example when the union of all
    // cells does not fit the budget.
    if (!decode(first) && fallback != first) {
        decode(fallback);
    }
}

ControlPicture::~ControlPicture() = default;

bool ControlPicture::cover(const QRect& area) {
    if (!usable()) {
        return false;
    }
    // Clipped to the picture; an area wholly outside it needs nothing.
    const QRect needed = area & m_whole;
    if (needed.isEmpty() || m_area.contains(needed)) {
        return true;
    }
    // Decode replaces the held pixels only on success, so on failure the earlier area stays
    // drawable.
    return decode(m_area | needed);
}

bool ControlPicture::decode(const QRect& area) {
    if (!m_path) {
        return false;
    }
    // Room for the decoding and for the copy in the drawing format beside it.
    const std::uint64_t copy = decodedBytes(area.size());
    const std::uint64_t available = m_budget.available();
    if (copy > available) {
        return false;
    }
    // The part gets what remains after reserving room for its converted copy.
    const PicturePart part = readPicturePart(*m_path, area, available - copy);
    if (part.pixels.isNull()) {
        return false;
    }
    QImage pixels = drawingFormat(part.pixels);
    BudgetShare share(m_budget, std::uint64_t(pixels.sizeInBytes()));
    if (pixels.isNull() || !share.held()) {
        return false;
    }
    // The keyed copy was made from the old pixels and would no longer match them.
    dropKeyed();
    m_pixels = std::move(pixels);
    // Records the area actually returned, which is what later containment checks rely on.
    m_area = part.area;
    m_whole = QRect(QPoint(0, 0), part.size);
    m_share = std::move(share);
    return true;
}

void ControlPicture::dropKeyed() {
    m_key.reset();
    m_keyed = QImage();
    m_keyedShare = BudgetShare();
}

const QImage& ControlPicture::keyed(QRgb key) {
    key &= kColourBits;
    // m_key is empty until a copy succeeds, so the first call always builds one. Keys differing
    // only in alpha share the cache.
    if (m_key == key) {
        return m_keyed;
    }
    dropKeyed();
    BudgetShare share(m_budget, std::uint64_t(m_pixels.sizeInBytes()));
    // Returns the empty copy with no key stored, so the next call tries again.
    if (!share.held()) {
        return m_keyed;
    }
    QImage keyed = m_pixels.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // Compares unpremultiplied colours, as the ARGB32 copy stores them.
            if ((line[x] & kColourBits) == key) {
                line[x] = 0;
            }
        }
    }
    // Keyed pixels are zero, which is valid premultiplied transparency.
    keyed.convertTo(QImage::Format_ARGB32_Premultiplied);
    m_keyed = std::move(keyed);
    m_keyedShare = std::move(share);
    m_key = key;
    return m_keyed;
}

ControlPicture* ControlPicture::sharp(const QRect& area) {
    if (!usable()) {
        return nullptr;
    }
    if (!m_sharpSought) {
        // Looked for once: a missing or wrongly sized twin is never read again.
        m_sharpSought = true;
        // The twin is read the way this picture was: the same refusals, the same budget.
        auto twin = std::make_unique<ControlPicture>(sharpName(*m_path), m_budget,
                                                     doubled(m_area | area), doubled(area));
        // A 64 x 48 picture accepts only a 128 x 96 twin.
        if (twin->usable() && twin->m_whole.size() == m_whole.size() * 2) {
            m_sharp = std::move(twin);
        }
    }
    if (m_sharp == nullptr || !m_sharp->cover(doubled(area))) {
        return nullptr;
    }
    return m_sharp.get();
}

QRect cellOf(const _struct_ctl& control) {
    return QRect(control.imgX, control.imgY, control.imgW, control.imgH);
}

ControlPicture* controlPicture(SkinDocument& document, const _struct_ctl& control,
                               const QRect& area) {
    ImageEntry* entry = document.findImage(control.image);
    if (entry == nullptr) {
        return nullptr;
    }
    // An entry holding another picture type is replaced by a ControlPicture.
    auto* picture = dynamic_cast<ControlPicture*>(entry->picture.get());
    if (picture == nullptr) {
        entry->picture =
            std::make_unique<ControlPicture>(document.picturePath(*entry), document.decodedBudget(),
                                             cellsShowing(document, control.image) | area, area);
        return dynamic_cast<ControlPicture*>(entry->picture.get());
    }
    // Even when widening fails, the picture is returned with its earlier area.
    picture->cover(area);
    return picture;
}

} // namespace lum2wui
