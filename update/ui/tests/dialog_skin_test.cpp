// The window's pictures at the device pixel ratios screens have: drawn from the same
// drawings at twice the size from ratio 1.5 on, from the pictures below it, into the
// same places in logical pixels.
#include "update/ui/dialog_skin.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "update/ui/skin_bitmaps.h"
#include "update/ui/tests/ratio_canvas.h"

namespace {

using update_ui::DialogSkin;
using update_ui_test::paintedAt;
using update_ui_test::sameIn;

constexpr int kListHeight = 100;
constexpr int kTitleId = 130;
constexpr int kBottomId = 139;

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
