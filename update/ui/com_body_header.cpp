#include "com_body_header.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "update/ui/list_font.h"
#include "update/ui/skin_bitmaps.h"

namespace update_ui {
namespace {

// Windows builds read a header text into a 30-byte buffer.
constexpr int kTextLimit = 29;
// Bitmap style: the last item's background reaches past its right edge.
constexpr int kLastItemOverhang = 10;
// Pixels between an item's sides and its title: as drawn on Windows, and the
// least a title that needs the room is given.
constexpr int kTitleInset = 6;
constexpr int kMinTitleInset = 1;

} // namespace

CComBodyClass::CComBodyClass(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
    setFont(listFont());
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsMovable(false);
    setSectionsClickable(false);
    setStretchLastSection(false);
    setHighlightSections(false);
}

void CComBodyClass::SetImages(int backgroundId, int alternateId, const QColor& backColour,
                              const QColor& textColour, HeaderStyle style, int separatorId) {
    HeaderSkin skin;
    skin.background = loadSkinBitmap(backgroundId);
    skin.alternate = loadSkinBitmap(alternateId);
    if (separatorId != 0) {
        skin.separator = loadSkinBitmap(separatorId);
    }
    skin.backColour = backColour;
    skin.textColour = textColour;
    skin.style = style;
    setSkin(skin);
}

void CComBodyClass::setSkin(const HeaderSkin& skin) {
    m_skin = skin;
    updateGeometry();
    viewport()->update();
}

QSize CComBodyClass::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (!m_skin.background.isNull()) {
        size.setHeight(m_skin.background.height());
    }
    return size;
}

void CComBodyClass::paintItemBackground(QPainter& painter, int item, const QRect& rect,
                                        bool last) const {
    // Rectangles below are Windows-style: right and bottom are exclusive.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    switch (m_skin.style) {
    case HeaderStyle::Plain: {
        const QImage& picture = m_skin.background.isNull() ? m_skin.alternate : m_skin.background;
        if (item % 2 == 0 && !picture.isNull()) {
            painter.drawImage(rect, picture);
        }
        painter.setPen(QPen(m_skin.backColour, 3));
        painter.drawLine(rect.left(), bottom, right, bottom);
        if (!last) {
            painter.drawLine(right, bottom, right, rect.top());
        }
        break;
    }
    case HeaderStyle::Bitmap:
        if (!m_skin.background.isNull()) {
            painter.drawImage(rect.adjusted(0, 0, last ? kLastItemOverhang : 0, 0),
                              m_skin.background);
        }
        if (!m_skin.separator.isNull()) {
            painter.drawImage(QRect(right - 3, rect.top() + 1, 3, rect.height() - 4),
                              m_skin.separator);
        }
        break;
    }
}

void CComBodyClass::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_skin.backColour);
    painter.setFont(font());
    const int items = count();
    for (int item = 0; item < items; ++item) {
        const QRect rect(sectionViewportPosition(item), 0, sectionSize(item), height());
        paintItemBackground(painter, item, rect, item == items - 1);
        const HeaderTitle shown = title(item);
        painter.setPen(m_skin.textColour);
        painter.drawText(shown.rect, Qt::AlignCenter | Qt::TextSingleLine, shown.text);
    }
}

HeaderTitle CComBodyClass::title(int item) const {
    const QString text =
        model() ? model()->headerData(item, orientation()).toString().left(kTextLimit) : QString();
    const QRect rect(sectionViewportPosition(item), 0, sectionSize(item), height());
    const QFontMetrics metrics(font());
    // 6 pixels in from each side, as Windows builds draw; the Latin letters of
    // the CJK fonts Linux has (WenQuanYi) are wider than SimSun's, and "大小(KB)"
    // would then be cut in its 60-pixel column: the margins give way first.
    const int width = metrics.horizontalAdvance(text);
    const int inset = std::clamp((rect.width() - width) / 2, kMinTitleInset, kTitleInset);
    const QRect textRect = rect.adjusted(inset, 2, -inset, -2);
    return {textRect, metrics.elidedText(text, Qt::ElideRight, textRect.width())};
}

} // namespace update_ui
