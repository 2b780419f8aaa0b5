/*
 * Writes the sample skin that skin-view's tests draw: first the cell picture with its magenta
 * square, then the skin file whose image 1 names that picture by a path relative to the skin
 * file's folder.
 */
#include "sample_skin.h"

#include "lum2wui/testing/test_skin.h"

namespace skin_view_test {

void writeSampleSkin(const std::filesystem::path& skinFile) {
    // 4 columns by 3 rows of kCell-sized cells, so 64 x 48 pixels; each control's IMGX, IMGY, IMGW
    // and IMGH pick cells in multiples of 16.
    QImage cells = lum2wui::testing::cellPicture(4, 3, QSize(kCell, kCell));
    lum2wui::testing::paintMagenta(cells, kMagentaSquare);
    // Written under the skin file's own folder so that the record's relative name
    // "pics\\cells.png" points at it.
    lum2wui::testing::writePng(cells, skinFile.parent_path() / "pics" / "cells.png");
    // Control 4 sets the span: 80 + 100 = 180 wide and 40 + 60 = 100 high.
    lum2wui::testing::SkinFileWriter(skinFile)
        .identification()
        .image(1, "pics\\cells.png")
        .control(
            1,
            {{"IMG", 1}, {"IMGW", 32}, {"IMGH", 16}, {"CTLX", 10}, {"CTLY", 5}, {"NEEDSETRGN", 1}})
        .control(2, {{"IMG", 1},
                     {"IMGX", 32},
                     {"IMGW", 16},
                     {"IMGH", 16},
                     {"CTLX", 60},
                     {"CTLY", 5},
                     {"ADJUSTPOSITION", 1}})
        .control(3, {{"CTLTYPE", 1},
                     {"IMG", 1},
                     {"IMGY", 16},
                     {"IMGW", 48},
                     {"IMGH", 16},
                     {"CTLX", 10},
                     {"CTLY", 40},
                     {"BNSTATECOUNT", 3}})
        .control(4, {{"IMG", 1},
                     {"IMGW", 48},
                     {"IMGH", 48},
                     {"CTLX", 80},
                     {"CTLY", 40},
                     {"CTLW", 100},
                     {"CTLH", 60},
                     {"ADJUSTSIZE", 1},
                     {"WINSPLITTYPE", 1},
                     {"WINSPLITX1", 16},
                     {"WINSPLITX2", 16},
                     {"WINSPLITY1", 16},
                     {"WINSPLITY2", 16}})
        .control(5, {{"IMG", 1},
                     {"IMGW", 16},
                     {"IMGH", 16},
                     {"CTLX", 300},
                     {"CTLY", 300},
                     {"CTLVISIBLE", 0}});
}

} // namespace skin_view_test
