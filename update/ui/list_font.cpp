/*
 * Builds the list font in pixels, so screen DPI leaves its size unchanged.
 */
#include "list_font.h"

#include <QString>

namespace update_ui {

QFont listFont() {
    QFont font(QStringLiteral("新宋体"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace update_ui
