// Window regions of every kind of control, each checked against the pixels the case
// expects and against the reference that cuts square by square with exclusive-or.
#include "lum2wui/region/region_builder.h"

#include <chrono>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lum2wui/region/testing/reference_region.h"
#include "lum2wui/region/testing/region_fixtures.h"
#include "platform/testing/test_seed.h"

namespace {

using lum2wui::controlRegion;
using lum2wui::testing::buttonControl;
using lum2wui::testing::magentaSpots;
using lum2wui::testing::plainControl;
using lum2wui::testing::referenceControlRegion;
using lum2wui::testing::samePixels;
using lum2wui::testing::splitControl;

// One pixel as a region; the expected regions below cut or add single squares with it.
QRegion square(int x, int y) {
    return QRegion(x, y, 1, 1);
}

// One table row: a record and picture, which go to both controlRegion and the reference, and the
// pixels both of them must give.
struct RegionCase {
    std::string name;
    _struct_ctl control;
    QImage picture;
    std::optional<QRegion> expected; // nothing: the window's region is removed
};

// Copies the record and changes only its type; types 2 and 255 below are the cases where the
// region is removed.
_struct_ctl withType(_struct_ctl control, int type) {
    control.type = static_cast<std::uint8_t>(type);
    return control;
}

// Keeps the split fields and adjustSize but makes the record a one-state button, so the case shows
// that the button rule takes precedence over the nine-part one.
_struct_ctl asOneStateButton(_struct_ctl control) {
    control.type = 1;
    control.stateCount = 1;
    return control;
}

// Keeps the nine-part split and margins and clears only adjustSize, so the split is not applied.
_struct_ctl withoutAdjustSize(_struct_ctl control) {
    control.adjustSize = 0;
    return control;
}

// Magenta at every alpha is the key: a picture with an alpha channel whose magenta
// pixels are fully, half and not transparent.
QImage magentaAtEveryAlpha() {
    // Converted to ARGB32 first, because RGB32 would not keep the alpha set below. Pixels (1, 1)
    // to (3, 1) are magenta at alpha 0, 128 and 255, and (4, 1) differs only in red (254), so the
    // expected cut is (1, 1, 3, 1) and nothing else.
    QImage picture = magentaSpots({30, 20}, {}).convertToFormat(QImage::Format_ARGB32);
    picture.setPixel(1, 1, qRgba(255, 0, 255, 0));
    picture.setPixel(2, 1, qRgba(255, 0, 255, 128));
    picture.setPixel(3, 1, qRgba(255, 0, 255, 255));
    picture.setPixel(4, 1, qRgba(254, 0, 255, 255));
    return picture;
}

std::vector<RegionCase> regionCases() {
    // Both magenta rectangles lie inside the 30 x 20 cell at the origin, so several cases share
    // the same expected cut.
    const QImage spots60x40 = magentaSpots({60, 40}, {QRect(3, 4, 5, 2), QRect(20, 0, 10, 1)});
    // Corners of a 40 x 30 cell with margins 10 in a nine-part grid, plus magenta on
    // its top edge and in its middle, which no corner block reads.
    const QImage ninePart =
        magentaSpots({40, 30}, {QRect(0, 0, 3, 3), QRect(38, 0, 2, 2), QRect(0, 27, 1, 3),
                                QRect(35, 25, 5, 5), QRect(15, 0, 5, 5), QRect(20, 15, 3, 3)});
    // The top-left and top-right blocks of a 40-wide cell, magenta in their top rows.
    const QImage topCorners = magentaSpots({40, 30}, {QRect(0, 0, 10, 5), QRect(30, 0, 10, 5)});
    // State 0 of three 30 x 20 states has a magenta square, state 2 another.
    const QImage threeStates = magentaSpots({90, 20}, {QRect(2, 3, 4, 4), QRect(70, 5, 5, 5)});
    // Traced: a cell at x 45, width 20, over the 60-wide picture has only columns 45 to 59 inside
    // it, which is 15 columns. A button cell at (10, 5) over a 20 x 10 picture keeps its full 30 x
    // 20, and the magenta at (15, 6) lands at (5, 1). A nine-part control 15 wide with margins 10
    // and 10 puts its right corner at x 5, so columns 5 to 9 are cut by both top corners and come
    // back.
    return {
        {"all-magenta cell: every square cut once, nothing left", plainControl({10, 10, 20, 15}),
         magentaSpots({60, 40}, {QRect(10, 10, 20, 15)}), QRegion()},
        {"plain cell: magenta squares cut", plainControl({0, 0, 30, 20}), spots60x40,
         QRegion(0, 0, 30, 20) - QRegion(3, 4, 5, 2) - QRegion(20, 0, 10, 1)},
        {"magenta with any alpha is cut, a near-magenta is not", plainControl({0, 0, 30, 20}),
         magentaAtEveryAlpha(), QRegion(0, 0, 30, 20) - QRegion(1, 1, 3, 1)},
        {"plain cell 5 pixels beyond the right edge loses a 5-pixel column",
         plainControl({45, 5, 20, 10}), spots60x40, QRegion(0, 0, 15, 10)},
        {"plain cell beyond the bottom edge loses those rows", plainControl({0, 35, 10, 10}),
         spots60x40, QRegion(0, 0, 10, 5)},
        {"plain cell wholly outside the picture is empty", plainControl({100, 0, 10, 10}),
         spots60x40, QRegion()},
        {"stretched plain control keeps the cell's size",
         [] {
             // adjustSize is set and the size is 200 x 100, but the split type stays 0 from
             // plainControl, so the case expects only the 30 x 20 cell.
             _struct_ctl control = plainControl({0, 0, 30, 20});
             control.adjustSize = 1;
             control.ctlW = 200;
             control.ctlH = 100;
             return control;
         }(),
         spots60x40, QRegion(0, 0, 30, 20) - QRegion(3, 4, 5, 2) - QRegion(20, 0, 10, 1)},
        {"plain cell of width 0 is empty", plainControl({0, 0, 0, 20}), spots60x40, QRegion()},
        {"button: state 0's image while it shows state 2", buttonControl({0, 0, 90, 20}, 3, 2),
         threeStates, QRegion(0, 0, 30, 20) - QRegion(2, 3, 4, 4)},
        {"button beyond the picture keeps those squares", buttonControl({10, 5, 30, 20}, 1, 0),
         magentaSpots({20, 10}, {QRect(15, 6, 2, 2)}), QRegion(0, 0, 30, 20) - QRegion(5, 1, 2, 2)},
        {"button with 0 states has no state image: empty", buttonControl({0, 0, 90, 20}, 0, 0),
         threeStates, QRegion()},
        {"button state width rounds down", buttonControl({0, 0, 91, 20}, 3, 0), threeStates,
         QRegion(0, 0, 30, 20) - QRegion(2, 3, 4, 4)},
        {"nine-part 100 x 50, margins 10: only magenta corner squares cut",
         splitControl({0, 0, 40, 30}, {100, 50}, {10, 10, 10, 10}, 1), ninePart,
         QRegion(0, 0, 100, 50) - QRegion(0, 0, 3, 3) - QRegion(98, 0, 2, 2) -
             QRegion(0, 47, 1, 3) - QRegion(95, 45, 5, 5)},
        {"nine-part narrower than its margins: a square cut twice stays",
         splitControl({0, 0, 40, 30}, {15, 50}, {10, 10, 10, 10}, 1), topCorners,
         QRegion(0, 0, 15, 50) - QRegion(0, 0, 5, 5) - QRegion(10, 0, 5, 5)},
        {"nine-part right margin wider than the control: cut squares outside are added",
         splitControl({0, 0, 20, 20}, {5, 20}, {0, 4, 10, 0}, 1),
         magentaSpots({40, 30}, {QRect(10, 0, 10, 4)}),
         QRegion(0, 0, 5, 20) - QRegion(0, 0, 5, 4) + QRegion(-5, 0, 5, 4)},
        {"nine-part right margin wider than the cell: negative picture columns cut",
         splitControl({0, 0, 5, 20}, {50, 30}, {0, 6, 8, 0}, 1), magentaSpots({40, 30}, {}),
         QRegion(0, 0, 50, 30) - QRegion(42, 0, 3, 6)},
        {"nine-part bottom margin taller than the cell: negative picture rows cut",
         splitControl({0, 0, 20, 4}, {50, 30}, {6, 0, 0, 10}, 1), magentaSpots({40, 30}, {}),
         QRegion(0, 0, 50, 30) - QRegion(0, 20, 6, 6)},
        {"nine-part corner beyond the picture's edge keeps those squares",
         splitControl({30, 20, 20, 20}, {60, 60}, {0, 0, 15, 15}, 1),
         magentaSpots({40, 30}, {QRect(39, 29, 1, 1)}), QRegion(0, 0, 60, 60) - square(49, 49)},
        {"horizontal bar: the whole control, nothing cut",
         splitControl({0, 0, 40, 30}, {100, 50}, {10, 10, 10, 10}, 2), ninePart,
         QRegion(0, 0, 100, 50)},
        {"vertical bar: the whole control, nothing cut",
         splitControl({0, 0, 40, 30}, {100, 50}, {10, 10, 10, 10}, 3), ninePart,
         QRegion(0, 0, 100, 50)},
        {"nine-part without adjustSize: the plain cell",
         withoutAdjustSize(splitControl({0, 0, 30, 20}, {100, 50}, {10, 10, 10, 10}, 1)),
         spots60x40, QRegion(0, 0, 30, 20) - QRegion(3, 4, 5, 2) - QRegion(20, 0, 10, 1)},
        {"nine-part button: the button's rule",
         asOneStateButton(splitControl({0, 0, 90, 20}, {100, 50}, {10, 10, 10, 10}, 1)),
         threeStates, QRegion(0, 0, 90, 20) - QRegion(2, 3, 4, 4) - QRegion(70, 5, 5, 5)},
        {"type 2: the region is removed", withType(plainControl({0, 0, 30, 20}), 2), spots60x40,
         std::nullopt},
        {"type 255: the region is removed", withType(plainControl({0, 0, 30, 20}), 255), spots60x40,
         std::nullopt},
    };
}

// Every case runs through both the builder and the reference, so a wrong expectation and a wrong
// reference cannot hide each other.
TEST(RegionBuilder, EveryKindOfControlGivesTheExpectedPixelsAndTheReferencesPixels) {
    for (const RegionCase& test : regionCases()) {
        SCOPED_TRACE(test.name);
        const std::optional<QRegion> built = controlRegion(test.control, test.picture);
        const std::optional<QRegion> reference = referenceControlRegion(test.control, test.picture);
        // ASSERT ends the test when the presence of a value disagrees, so the dereferences below
        // never touch an empty optional.
        ASSERT_EQ(built.has_value(), test.expected.has_value());
        ASSERT_EQ(reference.has_value(), test.expected.has_value());
        if (test.expected) {
            // The bounding rectangle in the message shows where a wrong region lies.
            EXPECT_TRUE(samePixels(*built, *test.expected))
                << "bounding " << built->boundingRect().x() << "," << built->boundingRect().y()
                << " " << built->boundingRect().width() << "x" << built->boundingRect().height();
            EXPECT_TRUE(samePixels(*reference, *test.expected));
        }
    }
}

TEST(RegionBuilder, RowsAlikeBecomeOneBand) {
    // 1000 rows of the same pixels and a spot: three bands, not a thousand rows.
    const QImage picture = magentaSpots({10, 1000}, {QRect(4, 500, 2, 1)});
    const std::optional<QRegion> built = controlRegion(plainControl({0, 0, 10, 1000}), picture);
    ASSERT_TRUE(built.has_value());
    EXPECT_TRUE(samePixels(*built, QRegion(0, 0, 10, 1000) - QRegion(4, 500, 2, 1)));
    // Rows 0 to 499 give one rectangle, row 500 gives two (columns 0 to 3 and 6 to 9), and rows
    // 501 to 999 give one, so 4 in all. One rectangle per row would give 500 + 2 + 499 = 1001.
    EXPECT_EQ(built->rectCount(), 4);
}

// Cells and margins of any size cost as many rows as the picture has, never as many
// as the control: most rows read no picture pixel and come out alike.
struct LargeCase {
    std::string name;
    _struct_ctl control;
    QSize picture; // magenta at (0, 0) only
    QRegion expected;
};

// Each picture is a few pixels while the controls reach 65535 on a side, so a cost that grew with
// the control's area would exceed the time bound.
std::vector<LargeCase> largeCases() {
    const auto square = [](int x, int y) { return QRegion(x, y, 1, 1); };
    return {
        {"a 4K nine-part control with a 1-pixel middle",
         splitControl({0, 0, 4, 4}, {3840, 2160}, {1919, 1079, 1920, 1080}, 1),
         {4, 4},
         // Each corner cuts its magenta squares; the right and bottom blocks read from
         // far left of and above the picture, whose columns and rows they cut whole.
         QRegion(0, 0, 3840, 2160) ^ square(0, 0) ^ QRegion(1920, 0, 1916, 1079) ^ square(3836, 0) ^
             QRegion(0, 1080, 1919, 1076) ^ square(0, 2156) ^ QRegion(1920, 1080, 1920, 1076) ^
             QRegion(1920, 2156, 1916, 4) ^ square(3836, 2156)},
        {"four 65535 x 65535 corner blocks over one another",
         splitControl({0, 0, 10, 10}, {65535, 65535}, {65535, 65535, 65535, 65535}, 1),
         {10, 10},
         // The blocks' whole-column and whole-row cuts leave, by exclusive-or, the
         // square above and left of the picture's far corner cut once; the magenta
         // pixel is cut once per block.
         (QRegion(0, 0, 65535, 65535) - QRegion(0, 0, 65525, 65525)) ^ square(0, 0) ^
             square(65525, 0) ^ square(0, 65525) ^ square(65525, 65525)},
        {"a 65535 x 65535 plain cell",
         plainControl({0, 0, 65535, 65535}),
         {10, 10},
         QRegion(0, 0, 10, 10) - square(0, 0)},
        {"a 65535 x 65535 button",
         buttonControl({0, 0, 65535, 65535}, 1, 0),
         {10, 10},
         QRegion(0, 0, 65535, 65535) - square(0, 0)},
    };
}

TEST(RegionBuilder, HugeCellsAndMarginsOverATinyPictureAreQuick) {
    constexpr auto kGenerousBound = std::chrono::seconds(2);
    for (const LargeCase& test : largeCases()) {
        SCOPED_TRACE(test.name);
        // The only magenta is the pixel at (0, 0).
        const QImage picture = magentaSpots(test.picture, {QRect(0, 0, 1, 1)});
        // Only controlRegion is timed; the picture is built before the clock starts.
        const auto start = std::chrono::steady_clock::now();
        const std::optional<QRegion> built = controlRegion(test.control, picture);
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_LT(spent, kGenerousBound);
        ASSERT_TRUE(built.has_value());
        EXPECT_TRUE(samePixels(*built, test.expected));
    }
}

// Small records with values of every kind (margins wider than cells or controls,
// cells leaving the picture, 0 states) over small pictures in the formats Qt
// reads files into.
class RandomCases {
public:
    // mt19937 is deterministic, so the same seed gives the same sequence of pictures and records.
    explicit RandomCases(std::uint32_t seed)
        : m_random(seed) {}

    QImage picture() {
        // upTo includes its bound, so width and height each range from 1 to 13.
        QImage picture(upTo(12) + 1, upTo(12) + 1, QImage::Format_ARGB32);
        // One of five magenta shares; 0 gives no magenta pixels and 100 makes every pixel magenta.
        const int magentaPercent = std::vector<int>{0, 20, 50, 90, 100}[upTo(4)];
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // upTo(99) gives 0 to 99, so the chance is exactly magentaPercent in 100.
                const bool magenta = upTo(99) < magentaPercent;
                // Non-magenta colours have blue 0, so only the pixels drawn as magenta carry the
                // key colour.
                const QRgb colour = magenta ? qRgb(255, 0, 255) : qRgb(upTo(255), upTo(255), 0);
                // A random alpha goes into the top byte of every pixel, magenta included, so
                // magenta comes at every alpha.
                picture.setPixel(x, y, (colour & 0xFFFFFF) | (QRgb(upTo(255)) << 24));
            }
        }
        const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                          QImage::Format_Indexed8, QImage::Format_RGB888,
                                          QImage::Format_RGB16};
        // The conversion comes last and both builders read the same converted picture, so any
        // colour change the format makes affects both alike.
        return picture.convertToFormat(formats[upTo(4)]);
    }

    _struct_ctl control() {
        _struct_ctl control{};
        const int kind = upTo(19);
        // kind 0 to 9 gives type 0 (10 in 20), 10 to 16 gives type 1 (7 in 20), and 17 to 19 gives
        // any type from 0 to 255.
        control.type = static_cast<std::uint8_t>(kind < 10 ? 0 : kind < 17 ? 1 : upTo(255));
        // Offsets reach 14 while pictures are at most 13 wide, so a cell can start wholly outside
        // the picture.
        control.imgX = small(14);
        control.imgY = small(14);
        control.imgW = small(16);
        control.imgH = small(16);
        control.ctlW = small(20);
        control.ctlH = small(20);
        // adjustSize is 0, 1 or 2, so a non-zero value other than 1 is tried too.
        control.adjustSize = static_cast<std::uint8_t>(upTo(2));
        // splitType is 1 three times in four; otherwise it is 0 to 3.
        control.splitType = static_cast<std::uint8_t>(upTo(3) == 0 ? upTo(3) : 1);
        control.splitX1 = small(14);
        control.splitX2 = small(14);
        control.splitY1 = small(14);
        control.splitY2 = small(14);
        // stateCount can be 0, and state can exceed it.
        control.stateCount = static_cast<std::uint8_t>(upTo(4));
        control.state = static_cast<std::uint8_t>(upTo(4));
        return control;
    }

private:
    // A new distribution on each call, bounded 0 to most inclusive, draws from the one shared
    // engine.
    int upTo(int most) { return std::uniform_int_distribution<int>(0, most)(m_random); }
    std::uint16_t small(int most) { return static_cast<std::uint16_t>(upTo(most)); }

    std::mt19937 m_random;
};

// Writes the record's fields into a failure message, so a failing round can be read without a
// debugger.
std::string describe(const _struct_ctl& c) {
    std::ostringstream text;
    text << "type " << int(c.type) << " cell " << c.imgX << "," << c.imgY << " " << c.imgW << "x"
         << c.imgH << " control " << c.ctlW << "x" << c.ctlH << " adjustSize " << int(c.adjustSize)
         << " split " << int(c.splitType) << " X1 " << c.splitX1 << " X2 " << c.splitX2 << " Y1 "
         << c.splitY1 << " Y2 " << c.splitY2 << " states " << int(c.stateCount);
    return text.str();
}

TEST(RegionBuilder, RandomRecordsAndPicturesGiveTheReferencesPixels) {
    const platform::testing::TestSeed seed;
    RandomCases cases(seed.value());
    // picture() is drawn before control() in each round; swapping the calls would change every
    // record a seed produces.
    for (int round = 0; round < 10000; ++round) {
        const QImage picture = cases.picture();
        const _struct_ctl control = cases.control();
        const std::optional<QRegion> built = controlRegion(control, picture);
        const std::optional<QRegion> reference = referenceControlRegion(control, picture);
        // ASSERT stops at the first disagreeing round, and the message carries that round's
        // record.
        ASSERT_EQ(built.has_value(), reference.has_value()) << describe(control);
        if (built) {
            ASSERT_TRUE(samePixels(*built, *reference))
                << describe(control) << " over " << picture.width() << "x" << picture.height()
                << " picture of format " << picture.format();
        }
    }
}

} // namespace
