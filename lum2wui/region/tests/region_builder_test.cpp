// Window regions of every kind of control, each checked against the pixels the case
// expects and against the reference that cuts square by square with exclusive-or.
#include "lum2wui/region/region_builder.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lum2wui/region/testing/reference_region.h"
#include "lum2wui/region/testing/region_fixtures.h"

namespace {

using lum2wui::controlRegion;
using lum2wui::testing::buttonControl;
using lum2wui::testing::magentaSpots;
using lum2wui::testing::plainControl;
using lum2wui::testing::referenceControlRegion;
using lum2wui::testing::samePixels;
using lum2wui::testing::splitControl;

QRegion square(int x, int y) {
    return QRegion(x, y, 1, 1);
}

struct RegionCase {
    std::string name;
    _struct_ctl control;
    QImage picture;
    std::optional<QRegion> expected; // nothing: the window's region is removed
};

_struct_ctl withType(_struct_ctl control, int type) {
    control.type = static_cast<std::uint8_t>(type);
    return control;
}

_struct_ctl asOneStateButton(_struct_ctl control) {
    control.type = 1;
    control.stateCount = 1;
    return control;
}

_struct_ctl withoutAdjustSize(_struct_ctl control) {
    control.adjustSize = 0;
    return control;
}

std::vector<RegionCase> regionCases() {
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
    return {
        {"all-magenta cell: every square cut once, nothing left", plainControl({10, 10, 20, 15}),
         magentaSpots({60, 40}, {QRect(10, 10, 20, 15)}), QRegion()},
        {"plain cell: magenta squares cut", plainControl({0, 0, 30, 20}), spots60x40,
         QRegion(0, 0, 30, 20) - QRegion(3, 4, 5, 2) - QRegion(20, 0, 10, 1)},
        {"plain cell 5 pixels beyond the right edge loses a 5-pixel column",
         plainControl({45, 5, 20, 10}), spots60x40, QRegion(0, 0, 15, 10)},
        {"plain cell beyond the bottom edge loses those rows", plainControl({0, 35, 10, 10}),
         spots60x40, QRegion(0, 0, 10, 5)},
        {"plain cell wholly outside the picture is empty", plainControl({100, 0, 10, 10}),
         spots60x40, QRegion()},
        {"stretched plain control keeps the cell's size",
         [] {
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

TEST(RegionBuilder, EveryKindOfControlGivesTheExpectedPixelsAndTheReferencesPixels) {
    for (const RegionCase& test : regionCases()) {
        SCOPED_TRACE(test.name);
        const std::optional<QRegion> built = controlRegion(test.control, test.picture);
        const std::optional<QRegion> reference = referenceControlRegion(test.control, test.picture);
        ASSERT_EQ(built.has_value(), test.expected.has_value());
        ASSERT_EQ(reference.has_value(), test.expected.has_value());
        if (test.expected) {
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
    EXPECT_EQ(built->rectCount(), 4);
}

} // namespace
