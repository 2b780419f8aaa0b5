// wuiSetControlRgn as a host calls it, through the shared library only: skin files
// and pictures on disk, masks of real widgets.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/include/lum2wui.h"
#include "lum2wui/region/testing/region_fixtures.h"
#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"

namespace {

using lum2wui::testing::buttonControl;
using lum2wui::testing::cellPicture;
using lum2wui::testing::paintMagenta;
using lum2wui::testing::plainControl;
using lum2wui::testing::samePixels;
using lum2wui::testing::SkinFileWriter;
using lum2wui::testing::splitControl;
using lum2wui::testing::writePng;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;

// A mask no build makes: tells "left as it was" from "cut again".
const QRegion kUntouchedMask(1, 1, 2, 2);

// Four cells of 30 x 20 in a row, a second row below: cell 0 has a magenta square,
// cell 1 is all magenta, cell 2 (state 2 of a three-state strip) has another.
QImage cellsPicture() {
    QImage picture = cellPicture(4, 2, QSize(30, 20));
    paintMagenta(picture, QRect(2, 3, 4, 4));
    paintMagenta(picture, QRect(30, 0, 30, 20));
    paintMagenta(picture, QRect(70, 5, 5, 5));
    return picture;
}

_struct_ctl filed(_struct_ctl record, std::uint16_t id, std::uint16_t image = 1) {
    record.id = id;
    record.image = image;
    record.visible = 1;
    record.needSetRgn = 1;
    return record;
}

_struct_ctl withType(_struct_ctl record, std::uint8_t type) {
    record.type = type;
    return record;
}

class RegionExports : public ::testing::Test {
protected:
    void SetUp() override {
        writePng(cellsPicture(), m_scratch.path() / "pics" / "cells.png");
        writeFile(m_scratch.path() / "pics" / "text.png", "not a picture");
        const std::filesystem::path skin = m_scratch.path() / "a.skin";
        SkinFileWriter(skin)
            .identification()
            .image(1, "pics\\cells.png")
            .image(2, "pics\\missing.png")
            .image(3, "pics\\text.png")
            .control(filed(plainControl({0, 0, 30, 20}), 1))
            .control(filed(plainControl({30, 0, 30, 20}), 2))
            .control(filed(buttonControl({0, 0, 90, 20}, 3, 2), 3))
            .control(filed(splitControl({0, 0, 30, 20}, {100, 50}, {10, 10, 10, 10}, 1), 4))
            .control(filed(withType(plainControl({0, 0, 30, 20}), 2), 5))
            .control(filed(plainControl({0, 0, 30, 20}), 6, 2))
            .control(filed(plainControl({0, 0, 30, 20}), 7, 9))
            .control(filed(plainControl({0, 0, 30, 20}), 8, 3))
            .control(filed(buttonControl({0, 0, 90, 20}, 0, 0), 9));
        m_handle = wuiOpen(skin.c_str());
        ASSERT_NE(m_handle, 0u);
        wuiSetRuntimePath(m_handle, m_scratch.path().string() + "/");
        m_window.resize(100, 50);
        m_window.setMask(kUntouchedMask);
    }

    void TearDown() override { wuiClose(m_handle); }

    _struct_ctl& record(unsigned int id) {
        _struct_ctl* found = wuiGetControlById(m_handle, id);
        EXPECT_NE(found, nullptr) << "control " << id;
        return *found;
    }

    ScratchDirectory m_scratch;
    std::uint32_t m_handle = 0;
    QWidget m_window;
};

struct CutCase {
    const char* name;
    unsigned int id;
    QRegion expected;
};

TEST_F(RegionExports, EachKindOfControlCutsItsWindowAndSetsRgnApplied) {
    const CutCase cases[] = {
        {"plain cell", 1, QRegion(0, 0, 30, 20) - QRegion(2, 3, 4, 4)},
        {"found by the low 16 bits of the id", 65536 + 1,
         QRegion(0, 0, 30, 20) - QRegion(2, 3, 4, 4)},
        {"button showing state 2: state 0's image", 3, QRegion(0, 0, 30, 20) - QRegion(2, 3, 4, 4)},
        {"nine-part 100 x 50: the corner's magenta square", 4,
         QRegion(0, 0, 100, 50) - QRegion(2, 3, 4, 4)},
    };
    for (const CutCase& test : cases) {
        SCOPED_TRACE(test.name);
        QWidget window;
        window.resize(100, 50);
        wuiSetControlRgn(&window, m_handle, test.id);
        EXPECT_TRUE(samePixels(window.mask(), test.expected));
        EXPECT_EQ(record(test.id).rgnApplied, 1);
    }
}

TEST_F(RegionExports, RegionsWithoutPixelsLeaveAMaskWithoutVisiblePixels) {
    const struct {
        const char* name;
        unsigned int id;
    } cases[] = {
        {"all-magenta cell", 2},
        {"button with 0 states: no state image", 9},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QWidget window;
        window.resize(100, 50);
        wuiSetControlRgn(&window, m_handle, test.id);
        // An empty mask would be "no mask", and the whole window would show.
        EXPECT_FALSE(window.mask().isEmpty());
        EXPECT_TRUE((window.mask() & window.rect()).isEmpty());
        EXPECT_EQ(record(test.id).rgnApplied, 1);
    }
}

TEST_F(RegionExports, ControlOfAnotherTypeHasItsWindowRegionRemoved) {
    wuiSetControlRgn(&m_window, m_handle, 5);
    EXPECT_TRUE(m_window.mask().isEmpty());
    EXPECT_EQ(record(5).rgnApplied, 1);
}

// A host's call cuts again, whatever rgnApplied says, from the picture kept for
// drawing: a large picture is not decoded again for every cut.
TEST_F(RegionExports, EveryCallCutsAgainFromThePictureKeptForDrawing) {
    wuiSetControlRgn(&m_window, m_handle, 1);
    ASSERT_TRUE(samePixels(m_window.mask(), QRegion(0, 0, 30, 20) - QRegion(2, 3, 4, 4)));

    // The file changes, and the control now shows cell 2 (its magenta square at
    // (10, 5) of the cell); painting would not cut again (region applied, none asked
    // for), but the host's call does, from the picture as first decoded.
    QImage changed = cellPicture(4, 2, QSize(30, 20));
    paintMagenta(changed, QRect(10, 10, 5, 5));
    writePng(changed, m_scratch.path() / "pics" / "cells.png");
    record(1).needSetRgn = 0;
    record(1).imgX = 60;
    wuiSetControlRgn(&m_window, m_handle, 1);
    EXPECT_TRUE(samePixels(m_window.mask(), QRegion(0, 0, 30, 20) - QRegion(10, 5, 5, 5)));
    EXPECT_EQ(record(1).rgnApplied, 1);
}

enum class Handle { Open, Zero, Closed };

struct UntouchedCase {
    const char* name;
    bool nullWindow;
    Handle handle;
    unsigned int id;
    std::optional<unsigned int> recordId; // the record whose rgnApplied must stay clear
};

TEST_F(RegionExports, MissingPiecesLeaveTheMaskAndRgnAppliedAsTheyWere) {
    const UntouchedCase cases[] = {
        {"picture file missing", false, Handle::Open, 6, 6},
        {"picture file not a picture", false, Handle::Open, 8, 8},
        {"image entry missing", false, Handle::Open, 7, 7},
        {"control missing", false, Handle::Open, 99, std::nullopt},
        {"handle 0", false, Handle::Zero, 1, 1},
        {"handle of a closed document", false, Handle::Closed, 1, 1},
        {"null window", true, Handle::Open, 1, 1},
    };
    const std::uint32_t closed = wuiCreate((m_scratch.path() / "closed.skin").c_str(), 1);
    ASSERT_NE(closed, 0u);
    wuiClose(closed);
    for (const UntouchedCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::uint32_t handle = test.handle == Handle::Open   ? m_handle
                                     : test.handle == Handle::Zero ? 0
                                                                   : closed;
        wuiSetControlRgn(test.nullWindow ? nullptr : &m_window, handle, test.id);
        EXPECT_TRUE(samePixels(m_window.mask(), kUntouchedMask));
        if (test.recordId) {
            EXPECT_EQ(record(*test.recordId).rgnApplied, 0);
        }
    }
}

} // namespace
