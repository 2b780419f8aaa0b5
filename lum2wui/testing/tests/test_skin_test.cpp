// The builder other tests trust for their pictures and skin files.

#include "lum2wui/testing/test_skin.h"

#include <gtest/gtest.h>
#include <set>

#include "platform/testing/test_files.h"

namespace lum2wui::testing {
namespace {

using platform::testing::ScratchDirectory;

// Cells of 3 x 2 in a 4 x 3 grid make a 12 x 6 picture. Each cell's colour must differ from
// magenta in its RGB part, with alpha masked off, and from every earlier cell; std::set::insert
// returns false for a duplicate.
TEST(CellPicture, EveryCellIsSolidAndDistinctAndNoneIsMagenta) {
    const QSize cell(3, 2);
    const QImage picture = cellPicture(4, 3, cell);
    ASSERT_EQ(picture.size(), QSize(12, 6));
    std::set<QRgb> colours;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QRgb colour = cellColour(column, row);
            EXPECT_NE(colour & 0xFFFFFF, kMagenta & 0xFFFFFF);
            EXPECT_TRUE(colours.insert(colour).second);
            for (int y = 0; y < cell.height(); ++y) {
                for (int x = 0; x < cell.width(); ++x) {
                    // Cell (column, row) starts at pixel (column * 3, row * 2), so cell (1, 2)
                    // covers x 3..5 and y 4..5.
                    EXPECT_EQ(picture.pixel(column * 3 + x, row * 2 + y), colour);
                }
            }
        }
    }
    // Columns run 0..29, so 30 is the first one out of range.
    EXPECT_THROW(cellColour(30, 0), std::out_of_range);
}

// The picture is 8 x 4 and the area spans x 6..15 and y -2..1. Only x 6..7 of rows 0 and 1 turn
// magenta, so column 5 and row 2 keep cell (1, 0)'s colour.
TEST(CellPicture, MagentaAreasAreClippedToThePicture) {
    QImage picture = cellPicture(2, 1, QSize(4, 4));
    paintMagenta(picture, QRect(6, -2, 10, 4));
    EXPECT_EQ(picture.pixel(5, 0), cellColour(1, 0));
    EXPECT_EQ(picture.pixel(6, 0), kMagenta);
    EXPECT_EQ(picture.pixel(7, 1), kMagenta);
    EXPECT_EQ(picture.pixel(7, 2), cellColour(1, 0));
}

TEST(CellPicture, PngKeepsEveryPixel) {
    ScratchDirectory scratch;
    QImage picture = cellPicture(3, 2, QSize(5, 5));
    paintMagenta(picture, QRect(1, 1, 2, 2));
    const std::filesystem::path file = scratch.path() / "pictures" / "cells.png";
    writePng(picture, file);
    const QImage read(QString::fromStdString(file.string()));
    ASSERT_FALSE(read.isNull());
    // A PNG may load in a format other than RGB32, so it is converted before the pixel-by-pixel
    // comparison.
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture);
    // A folder cannot be written as a file, so writePng throws.
    EXPECT_THROW(writePng(picture, scratch.path()), std::runtime_error);
}

TEST(SkinFileWriter, WritesRawValuesInTheOrderGiven) {
    ScratchDirectory scratch;
    const std::filesystem::path file = scratch.path() / "a.skin";
    // The temporary writer is destroyed at the end of this statement, and its destructor writes
    // the file before the reads below. The values check that one beyond 32 bits and a negative one
    // keep their exact decimal text.
    SkinFileWriter(file).identification("flag").control(5, {{"IMGW", 4294967301}, {"CTLX", -1}});
    EXPECT_EQ(readSection(file, "SUMMARY"), (std::vector<StoredKey>{{"fileflag", "flag"}}));
    EXPECT_EQ(readSection(file, "CTL5"),
              (std::vector<StoredKey>{{"IMGW", "4294967301"}, {"CTLX", "-1"}}));
    EXPECT_EQ(sectionNames(file), (std::vector<std::string>{"SUMMARY", "CTL5"}));
    EXPECT_TRUE(readSection(file, "CTL6").empty());
    EXPECT_TRUE(readSection(scratch.path() / "missing.skin", "CTL5").empty());
}

TEST(SkinFileWriter, RecordGivesAllKeysWithTheirFields) {
    ScratchDirectory scratch;
    const std::filesystem::path file = scratch.path() / "a.skin";
    SkinFileWriter writer(file);
    writer.control(sampleControl(300));
    writer.close();
    // Any call after close() throws.
    EXPECT_THROW(writer.image(1, "late.png"), std::runtime_error);
    const std::vector<StoredKey> keys = readSection(file, "CTL300");
    ASSERT_EQ(keys.size(), 22u);
    EXPECT_EQ(keys.front(), (StoredKey{"CTLTYPE", "0"}));
    EXPECT_EQ(keys[4], (StoredKey{"IMGW", "40"}));
    EXPECT_EQ(keys.back(), (StoredKey{"NEEDSETRGN", "1"}));
}

} // namespace
} // namespace lum2wui::testing
