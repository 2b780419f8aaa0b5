// The progress frame on dense screens: the skin's drawing at twice the size from ratio
// 1.5 on, in the place and size of the picture; a host's own picture as it is.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "update/ui/progress_cell.h"
#include "update/ui/skin_bitmaps.h"
#include "update/ui/tests/ratio_canvas.h"

namespace {

using update_ui::SkinBitmaps;
using update_ui_test::paintedAt;
using update_ui_test::sameIn;

constexpr int kFrameId = 134;
constexpr int kSegmentId = 135;

TEST(ProgressCellAtRatios, DrawsTheFramesTwinFromRatioOneAndAHalfOn) {
    const SkinBitmaps frame = update_ui::loadSkinBitmaps(kFrameId);
    const SkinBitmaps segment = update_ui::loadSkinBitmaps(kSegmentId);
    ASSERT_FALSE(frame.sharp.isNull());
    const QRect cell(0, 0, 200, 20);
    // The frame, centred on the segment's height; 0 % draws no segment over it.
    const QRect place(QPoint(0, (cell.height() - segment.picture.height()) / 2),
                      frame.picture.size());
    for (const bool fromSkin : {true, false}) {
        const SkinBitmaps shownFrame = fromSkin ? frame : SkinBitmaps{frame.picture, {}};
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            SCOPED_TRACE(ratio);
            const QImage shown = paintedAt(cell.size(), ratio, [&](QPainter& p) {
                update_ui::paintProgressCell(p, cell, shownFrame, segment, 0);
            });
            const QImage plain = paintedAt(cell.size(), ratio,
                                           [&](QPainter& p) { p.drawImage(place, frame.picture); });
            const QImage sharp = paintedAt(cell.size(), ratio,
                                           [&](QPainter& p) { p.drawImage(place, frame.sharp); });
            ASSERT_FALSE(sameIn(plain, sharp, place, ratio));
            const bool twin = fromSkin && ratio >= 1.5;
            EXPECT_EQ(sameIn(shown, sharp, place, ratio), twin) << fromSkin;
            EXPECT_EQ(sameIn(shown, plain, place, ratio), !twin) << fromSkin;
        }
    }
}

} // namespace
