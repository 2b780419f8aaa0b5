// Key-colour regions: which pixels become rectangles, in every colour depth,
// and how the rectangle room grows. Pictures are drawn as text: '#' an opaque
// pixel, '.' a magenta one.
#include "update/ui/region_from_bitmap.h"

#include <ostream>
#include <string>
#include <vector>

#include <QBitmap>
#include <QBuffer>

#include <gtest/gtest.h>

// Rectangles in failure messages as corners, not bytes.
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.left() << ", " << rect.top() << ")-(" << rect.right() + 1 << ", "
         << rect.bottom() + 1 << ")";
}

namespace {

using update_ui::keyedRectsFromBitmap;
using update_ui::RegionFromBitmap;

constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr QRgb kInk = qRgb(20, 40, 60);

QImage drawn(const std::vector<std::string>& rows) {
    QImage picture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
                   QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, rows[y][x] == '#' ? kInk : kMagenta);
        }
    }
    return picture;
}

// A shape with ragged edges and holes: several runs in most rows, runs touching
// the first and the last column, and fully transparent and fully opaque rows.
QImage ragged(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool opaque = y % 7 != 3 && (y % 5 == 1 || (x * 7 + y * 3) % 11 > 4);
            picture.setPixel(x, y, opaque ? qRgb(x % 4 * 60, y % 3 * 80, 128) : kMagenta);
        }
    }
    return picture;
}

struct RunCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<QRect> rects;
};

TEST(RegionFromBitmap, RunsBecomeOneRowRectangles) {
    const RunCase cases[] = {
        {"left half magenta",
         {"....####", "....####", "....####"},
         {QRect(4, 0, 4, 1), QRect(4, 1, 4, 1), QRect(4, 2, 4, 1)}},
        {"three stretches in a row",
         {"#..##.###.", ".........."},
         {QRect(0, 0, 1, 1), QRect(3, 0, 2, 1), QRect(6, 0, 3, 1)}},
        {"opaque last column closes at the width",
         {"....#", "...##"},
         {QRect(4, 0, 1, 1), QRect(3, 1, 2, 1)}},
        {"all magenta", {"....", "....", "...."}, {}},
        {"all opaque, never merged across rows",
         {"###", "###"},
         {QRect(0, 0, 3, 1), QRect(0, 1, 3, 1)}},
        {"single pixel", {"#"}, {QRect(0, 0, 1, 1)}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = drawn(c.rows).convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(keyedRectsFromBitmap(picture, kMagenta).rects, c.rects);
        QRegion expected;
        for (const QRect& rect : c.rects) {
            expected += rect;
        }
        EXPECT_TRUE((RegionFromBitmap(picture, kMagenta) ^ expected).isEmpty());
    }
}

TEST(RegionFromBitmap, AllMagentaGivesAnEmptyRegion) {
    EXPECT_TRUE(RegionFromBitmap(drawn({"...", "..."}), kMagenta).isEmpty());
    EXPECT_TRUE(RegionFromBitmap(QImage(), kMagenta).isEmpty());
}

struct RunCountCase {
    const char* name;
    int rows;
    std::string row;
    std::size_t count;
};

TEST(RegionFromBitmap, OneRectanglePerRunOfEveryRow) {
    const RunCountCase cases[] = {
        {"two runs in 100 rows", 100, "#.#", 200},
        {"one run per row", 100, ".#", 100},
        {"no opaque pixel", 100, "..", 0},
        {"three runs in 60 rows", 60, "#.#.#", 180},
    };
    for (const RunCountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto keyed =
            keyedRectsFromBitmap(drawn(std::vector<std::string>(c.rows, c.row)), kMagenta);
        EXPECT_EQ(keyed.rects.size(), c.count);
    }
}

QImage indexed(const QImage& rgb) {
    QImage picture(rgb.size(), QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = rgb.pixel(x, y);
            qsizetype index = palette.indexOf(colour);
            if (index < 0) {
                index = palette.size();
                palette.append(colour);
            }
            picture.setColorCount(static_cast<int>(palette.size()));
            picture.setColor(static_cast<int>(index), colour);
            picture.setPixel(x, y, static_cast<uint>(index));
        }
    }
    return picture;
}

// Magenta with a changing alpha byte, as a picture with an alpha channel may hold it.
QImage withVaryingAlpha(const QImage& rgb) {
    QImage picture = rgb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            picture.setPixel(x, y, (colour & 0x00FFFFFF) | ((x * 37 + y) % 256) << 24);
        }
    }
    return picture;
}

TEST(RegionFromBitmap, EveryDepthFindsTheSameShape) {
    const QImage reference = ragged(61, 23); // odd width: rows of 24 bits are padded
    const auto expected = keyedRectsFromBitmap(reference, kMagenta).rects;
    ASSERT_GT(expected.size(), 2u * 23);
    const std::pair<const char*, QImage> depths[] = {
        {"8 bits with a palette", indexed(reference)},
        {"16 bits 5-6-5", reference.convertToFormat(QImage::Format_RGB16)},
        {"24 bits RGB", reference.convertToFormat(QImage::Format_RGB888)},
        {"24 bits BGR", reference.convertToFormat(QImage::Format_BGR888)},
        {"32 bits ARGB, alpha varying", withVaryingAlpha(reference)},
        {"32 bits premultiplied", reference.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"converted first (RGBA8888)", reference.convertToFormat(QImage::Format_RGBA8888)},
    };
    for (const auto& [name, picture] : depths) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(keyedRectsFromBitmap(picture, kMagenta).rects, expected);
    }
}

// Regression: a key whose top byte is 0 (a plain colour value) compared with
// whole 32-bit pixels found no key pixel at all in a picture read from a file,
// where every pixel carries an alpha byte of 0xFF.
TEST(RegionFromBitmap, KeyAlphaByteIsIgnoredForPicturesReadFromFiles) {
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    ASSERT_TRUE(drawn({"..##", "#..."}).save(&file, "PNG"));
    const QImage loaded = QImage::fromData(file.data(), "PNG");
    ASSERT_EQ(loaded.format(), QImage::Format_RGB32);
    const std::vector<QRect> expected{QRect(2, 0, 2, 1), QRect(0, 1, 1, 1)};
    for (const QRgb key : {QRgb{0x00FF00FF}, QRgb{0xFFFF00FF}, QRgb{0x7FFF00FF}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(keyedRectsFromBitmap(loaded, key).rects, expected);
        EXPECT_EQ(keyedRectsFromBitmap(indexed(loaded), key).rects, expected);
    }
}

TEST(RegionFromBitmap, IndexPastThePaletteIsOpaque) {
    QImage picture(4, 1, QImage::Format_Indexed8);
    picture.setColorTable({kMagenta});
    picture.fill(0);
    picture.bits()[2] = 200; // no palette entry: not the key colour
    EXPECT_EQ(keyedRectsFromBitmap(picture, kMagenta).rects, std::vector<QRect>{QRect(2, 0, 1, 1)});
}

TEST(RegionFromBitmap, SixteenBitsComparesInFiveSixFive) {
    // (250, 2, 253) packs to the same 5-6-5 value as magenta; in deeper pictures
    // it is another colour.
    const QRgb nearMagenta = qRgb(250, 2, 253);
    const QImage picture = drawn({"#.#"});
    EXPECT_EQ(
        keyedRectsFromBitmap(picture.convertToFormat(QImage::Format_RGB16), nearMagenta).rects,
        (std::vector<QRect>{QRect(0, 0, 1, 1), QRect(2, 0, 1, 1)}));
    EXPECT_EQ(keyedRectsFromBitmap(picture, nearMagenta).rects,
              (std::vector<QRect>{QRect(0, 0, 3, 1)}));
}

TEST(RegionFromBitmap, MatchesQtsRegionOfTheSameKeyMask) {
    const QImage picture = ragged(200, 90);
    const QRegion qts(QBitmap::fromImage(picture.createMaskFromColor(kMagenta, Qt::MaskInColor)));
    const QRegion ours = RegionFromBitmap(picture, kMagenta);
    EXPECT_FALSE(ours.isEmpty());
    EXPECT_TRUE((ours ^ qts).isEmpty());
    EXPECT_EQ(ours.boundingRect(), qts.boundingRect());
}

} // namespace
