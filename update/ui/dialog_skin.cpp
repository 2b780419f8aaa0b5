/*
 * Loads the window's four skin pictures, plain and sharp, once at construction, and lays the
 * window out from their sizes. The list sits under the title between the left and right edges, and
 * the window is as wide as the title picture. The title's place is set at construction;
 * placeAround must run with the list's height before paint, which draws into the rectangles it
 * fills. paint picks the plain or sharp copy of each picture for the painter through
 * skinBitmapFor, then draws the caption.
 */
#include "update/ui/dialog_skin.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "update/ui/list_font.h"
#include "update/ui/skin_bitmaps.h"

namespace update_ui {
namespace {

// The list height at which growth stops; grownHeight adds the title and bottom heights to it, so a
// 40-pixel title and 20-pixel bottom give 164.
constexpr int kGrownListHeight = 104;

} // namespace

DialogSkin::DialogSkin()
    : m_titleImage(loadSkinBitmap(130))
    , m_leftImage(loadSkinBitmap(141))
    , m_rightImage(loadSkinBitmap(142))
    , m_bottomImage(loadSkinBitmap(139))
    , m_sharpTitleImage(loadSharpSkinBitmap(130))
    , m_sharpLeftImage(loadSharpSkinBitmap(141))
    , m_sharpRightImage(loadSharpSkinBitmap(142))
    , m_sharpBottomImage(loadSharpSkinBitmap(139))
    , m_title(QPoint(0, 0), m_titleImage.size()) {}

bool DialogSkin::complete() const {
    return !m_titleImage.isNull() && !m_leftImage.isNull() && !m_rightImage.isNull() &&
           !m_bottomImage.isNull();
}

QRect DialogSkin::listGeometry(int listHeight) const {
    // A title 400 wide with edges 5 and 7 wide puts the list at x 5, 388 wide; a null picture
    // counts as 0 wide.
    return {m_leftImage.width(), m_titleImage.height(),
            m_titleImage.width() - m_leftImage.width() - m_rightImage.width(), listHeight};
}

QSize DialogSkin::windowSize(int listHeight) const {
    return {m_titleImage.width(), m_titleImage.height() + listHeight + m_bottomImage.height()};
}

int DialogSkin::grownHeight() const {
    return m_titleImage.height() + m_bottomImage.height() + kGrownListHeight;
}

void DialogSkin::placeAround(int listHeight) {
    const QRect list = listGeometry(listHeight);
    m_left = QRect(0, list.top(), m_leftImage.width(), listHeight);
    // The right edge begins where the list ends.
    m_right = QRect(list.right() + 1, list.top(), m_rightImage.width(), listHeight);
    // QRect::bottom() is top + height - 1, so the bottom picture starts on the first row below the
    // list.
    m_bottom = QRect(0, list.bottom() + 1, m_bottomImage.width(), m_bottomImage.height());
}

QRect DialogSkin::captionRect() const {
    // (2, 2) to (60, title height - 6), right and bottom edges outside.
    return {2, 2, 58, m_titleImage.height() - 8};
}

void DialogSkin::paint(QPainter& painter) const {
    // Each picture goes into its rectangle in logical pixels, whichever size is drawn.
    painter.drawImage(m_title, skinBitmapFor(painter, m_titleImage, m_sharpTitleImage));
    painter.drawImage(m_left, skinBitmapFor(painter, m_leftImage, m_sharpLeftImage));
    painter.drawImage(m_right, skinBitmapFor(painter, m_rightImage, m_sharpRightImage));
    painter.drawImage(m_bottom, skinBitmapFor(painter, m_bottomImage, m_sharpBottomImage));
    // The caption uses the list's font and is elided to the caption rectangle's width, so a wide
    // font cannot push it past that rectangle.
    const QFont font = listFont();
    const QRect caption = captionRect();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        caption, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(QStringLiteral("游戏更新"), Qt::ElideRight, caption.width()));
}

} // namespace update_ui
