#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "lum2wui/region/row_runs.h"

namespace lum2wui {

// The region key colour, magenta; red, green and blue are compared, alpha is not.
inline constexpr QRgb kRegionKey = 0xFF00FF;

// Finds the runs of key-colour pixels in rows of a picture.
class KeyPixels {
public:
    // Keeps a 32-bit copy of `picture` (shared when it already is one); a null
    // picture has no pixels.
    explicit KeyPixels(const QImage& picture);

    int width() const { return m_picture.width(); }
    int height() const { return m_picture.height(); }

    // Appends to `runs` the key-colour pixels of picture row `y` (0 <= y < height())
    // from column `left` up to, not including, column `right`, both inside the
    // picture, each moved `shift` columns. `runs` must hold nothing right of
    // left + shift.
    void appendKeyRuns(int y, int left, int right, int shift, RowRuns& runs);

private:
    QImage m_picture;                  // Format_RGB32 or Format_ARGB32: colours not premultiplied
    std::vector<std::uint8_t> m_flags; // one row's "is key" flags, picture width
};

} // namespace lum2wui
