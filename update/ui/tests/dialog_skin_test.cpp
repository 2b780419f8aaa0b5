// The window's pictures at the device pixel ratios screens have: drawn from the same
// drawings at twice the size from ratio 1.5 on, from the pictures below it, into the
// same places in logical pixels.
#include "update/ui/dialog_skin.h"

#include <cmath>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "update/ui/skin_bitmaps.h"

namespace {

using update_ui::DialogSkin;

constexpr int kListHeight = 100;
constexpr int kTitleId = 130;
constexpr int kBottomId = 139;

// Paints with `draw` onto a canvas of `size` (logical pixels) at `ratio`.
template <typename Draw>
QImage paintedAt(QSize size, qreal ratio, Draw draw) {
    QImage canvas(
        QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
        QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    draw(painter);
    return canvas;
}

// Whether `a` and `b` agree on the device pixels of `area` (logical pixels) at `ratio`.
bool sameIn(const QImage& a, const QImage& b, const QRect& area, qreal ratio) {
    const QRect pixels(
        QPoint(int(std::ceil(area.left() * ratio)), int(std::ceil(area.top() * ratio))),
        QPoint(int(std::floor((area.right() + 1) * ratio)) - 1,
               int(std::floor((area.bottom() + 1) * ratio)) - 1));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(DialogSkinAtRatios, DrawsTheTwinsFromRatioOneAndAHalfOn) {
    DialogSkin skin;
    ASSERT_TRUE(skin.complete());
    skin.placeAround(kListHeight);
    const QSize window = skin.windowSize(kListHeight);
    // Right of the caption in the title, and the bottom: the pictures alone.
    const QRect titleArea(70, 0, window.width() - 70, skin.listGeometry(kListHeight).top());
    const struct {
        int id;
        QRect place;
        QRect compared;
    } pictures[] = {
        {kTitleId, {QPoint(0, 0), update_ui::loadSkinBitmap(kTitleId).size()}, titleArea},
        {kBottomId, skin.bottomRect(), skin.bottomRect()},
    };
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage shown = paintedAt(window, ratio, [&](QPainter& p) { skin.paint(p); });
        for (const auto& picture : pictures) {
            SCOPED_TRACE(picture.id);
            const QImage plain = paintedAt(window, ratio, [&](QPainter& p) {
                p.drawImage(picture.place, update_ui::loadSkinBitmap(picture.id));
            });
            const QImage sharp = paintedAt(window, ratio, [&](QPainter& p) {
                p.drawImage(picture.place, update_ui::loadSharpSkinBitmap(picture.id));
            });
            ASSERT_FALSE(sameIn(plain, sharp, picture.compared, ratio))
                << "the two pictures must tell apart";
            EXPECT_EQ(sameIn(shown, sharp, picture.compared, ratio), ratio >= 1.5);
            EXPECT_EQ(sameIn(shown, plain, picture.compared, ratio), ratio < 1.5);
        }
    }
}

} // namespace
