#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace update_ui {

// The four pictures Update's window is painted from and where each goes: the
// title at its natural size at (0, 0), the left and right edges stretched beside
// the download list, the bottom stretched below it. Pixels, window coordinates.
class DialogSkin {
public:
    // One row of the list: what a growth adds to the window and the list.
    static constexpr int kRowGrowth = 24;

    // Loads pictures 130 (title), 141 (left), 142 (right) and 139 (bottom).
    DialogSkin();

    // All four pictures loaded. Without them the window keeps its size and is
    // painted plain.
    bool complete() const;

    int titleHeight() const { return m_title.height(); }
    // The list's place under the title, between the edges, `listHeight` high.
    QRect listGeometry(int listHeight) const;
    // The window's size around a list `listHeight` high; only when complete().
    QSize windowSize(int listHeight) const;
    // The window height at which it stops growing: title, bottom and 104 pixels
    // of list.
    int grownHeight() const;

    // Places the edges and the bottom around a list `listHeight` high.
    void placeAround(int listHeight);
    // Paints the pictures at their places and the caption "游戏更新", white, right
    // aligned in the title's left corner. Only when complete().
    void paint(QPainter& painter) const;

    QRect leftRect() const { return m_left; }
    QRect rightRect() const { return m_right; }
    QRect bottomRect() const { return m_bottom; }
    // Where the caption is drawn.
    QRect captionRect() const;

private:
    QImage m_titleImage;
    QImage m_leftImage;
    QImage m_rightImage;
    QImage m_bottomImage;
    // The same pictures at twice the size, for dense screens; null when unusable.
    QImage m_sharpTitleImage;
    QImage m_sharpLeftImage;
    QImage m_sharpRightImage;
    QImage m_sharpBottomImage;
    QRect m_title;
    QRect m_left;
    QRect m_right;
    QRect m_bottom;
};

} // namespace update_ui
