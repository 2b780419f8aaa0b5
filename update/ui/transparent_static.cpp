/*
 * Shortens a label's text to fit its width by counting GBK bytes, then draws it on a magenta
 * image. That image paints the widget and, on the first paint only, supplies the window region
 * built from its non-magenta pixels. The setters only schedule a repaint, and compose rebuilds the
 * image at each paint.
 */
#include "update/ui/transparent_static.h"

#include <cstddef>

#include <QPainter>

#include "platform/gui/window_region.h"
#include "platform/text_codec.h"
#include "update/ui/list_font.h"
#include "update/ui/region_from_bitmap.h"

namespace update_ui {
namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);

bool isGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// The longest prefix of `gbk`, at most `most` bytes, that ends between characters.
std::size_t characterBoundary(std::string_view gbk, std::size_t most) {
    // Walks from the start, since a byte alone cannot tell a lead byte from a trailing one; a lead
    // byte as the last byte counts as one. With most 10 and a two-byte character at offset 9, it
    // returns 9.
    std::size_t at = 0;
    while (at < gbk.size()) {
        const std::size_t length =
            isGbkLeadByte(static_cast<unsigned char>(gbk[at])) && at + 1 < gbk.size() ? 2 : 1;
        if (at + length > most) {
            break;
        }
        at += length;
    }
    return at;
}

} // namespace

bool labelFits(std::size_t bytes, int width, int lineHeight) {
    // Integer halving: width 100 and lineHeight 12 give n 8, so 15 bytes (7) fit and 16 (8) do
    // not.
    return lineHeight <= 0 || static_cast<long>(bytes / 2) < width / lineHeight;
}

std::string labelText(std::string_view gbk, int width, int lineHeight) {
    if (labelFits(gbk.size(), width, lineHeight)) {
        return std::string(gbk);
    }
    // lineHeight is above 0 here, because labelFits accepts every text otherwise; with n 8 the cut
    // is 10 bytes.
    const long cut = 2L * (width / lineHeight) - 6;
    if (cut <= 0) {
        return "...";
    }
    return std::string(gbk.substr(0, characterBoundary(gbk, static_cast<std::size_t>(cut)))) +
           "...";
}

CTransparentStatic::CTransparentStatic(QWidget* parent)
    : QWidget(parent) {
    QFont font = listFont();
    // Smoothed edges would blend into the magenta and leave a pink fringe.
    font.setStyleStrategy(QFont::NoAntialias);
    setFont(font);
}

void CTransparentStatic::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

void CTransparentStatic::setTextColour(const QColor& colour) {
    if (colour != m_textColour) {
        m_textColour = colour;
        update();
    }
}

int CTransparentStatic::lineHeight() const {
    // pixelSize is -1 for a font sized in points, so QFontInfo supplies the size.
    const int pixels = font().pixelSize();
    return pixels > 0 ? pixels : QFontInfo(font()).pixelSize();
}

QString CTransparentStatic::shownText() const {
    const std::string gbk = platform::legacyFromUtf8(m_text.toStdString());
    return QString::fromStdString(platform::utf8FromLegacy(labelText(gbk, width(), lineHeight())));
}

void CTransparentStatic::compose() {
    m_composed = QImage(size(), QImage::Format_RGB32);
    m_composed.fill(kMagenta);
    if (m_text.isEmpty()) {
        return;
    }
    QPainter painter(&m_composed);
    painter.setFont(font());
    painter.setPen(m_textColour);
    const int height = lineHeight();
    const std::string gbk = platform::legacyFromUtf8(m_text.toStdString());
    // Draws m_lines instead of m_text, and only when m_text would otherwise be shortened.
    if (m_multiLine && !labelFits(gbk.size(), width(), height)) {
        for (int i = 0; i < m_lines.size(); ++i) {
            painter.drawText(QRect(0, i * height, width(), height), Qt::AlignLeft | Qt::AlignTop,
                             m_lines[i]);
        }
        return;
    }
    painter.drawText(rect(), static_cast<int>(kFormat), shownText());
}

void CTransparentStatic::paintEvent(QPaintEvent*) {
    compose();
    if (m_regionNeeded) {
        // Cleared before the region is built, so later paints keep the first shape.
        m_regionNeeded = false;
        platform::setWindowRegion(*this, RegionFromBitmap(m_composed, kMagenta));
    }
    QPainter(this).drawImage(0, 0, m_composed);
}

} // namespace update_ui
