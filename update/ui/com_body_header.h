#pragma once

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QRect>
#include <QString>

namespace update_ui {

enum class HeaderStyle {
    Plain = 0,  // background on even items, lines of the back colour between items
    Bitmap = 1, // background on every item, a separator picture at each right edge
};

// The look of the download list's header.
struct HeaderSkin {
    QImage background; // item background; its height is the header's height
    QImage alternate;  // Plain style's background when `background` is missing
    QImage separator;  // Bitmap style's divider; null draws none
    QColor backColour = Qt::white;
    QColor textColour = Qt::black;
    HeaderStyle style = HeaderStyle::Plain;
};

// Where an item's title is drawn, in viewport pixels, and the text drawn there:
// the whole title when it fits, else elided at the right.
struct HeaderTitle {
    QRect rect;
    QString text;
};

// The download list's column header, painted from skin pictures. Its columns
// have fixed widths: the user cannot drag the dividers, only the list sets them.
// Texts are centred, on one line, elided. GUI thread only.
class CComBodyClass : public QHeaderView {
public:
    explicit CComBodyClass(QWidget* parent = nullptr);

    // Takes skin pictures `backgroundId` and `alternateId`, and `separatorId`
    // unless it is 0 (see loadSkinBitmap; missing pictures are left out), the
    // colours and the style.
    void SetImages(int backgroundId, int alternateId, const QColor& backColour,
                   const QColor& textColour, HeaderStyle style, int separatorId);
    void setSkin(const HeaderSkin& skin);

    // The background picture's height once one is set, else Qt's own.
    QSize sizeHint() const override;

    // How item `item`'s title is drawn: 6 pixels in from the item's sides, or as
    // little as 1 where the title needs the room to be shown whole.
    HeaderTitle title(int item) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintItemBackground(QPainter& painter, int item, const QRect& rect, bool last) const;

    HeaderSkin m_skin;
};

} // namespace update_ui
