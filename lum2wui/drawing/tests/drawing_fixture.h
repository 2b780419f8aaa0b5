#pragma once

// A skin document for the painting tests, opened through the shared library: image 1
// is a picture of 12 x 8 solid cells of 10 x 10 pixels (cell (10, 6) magenta), image 2
// names a file that does not exist. Controls are added as a host adds them.
#include <cstdint>
#include <filesystem>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/include/lum2wui.h"
#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"

namespace lum2wui_test {

inline constexpr int kCell = 10;
inline constexpr QRgb kCanvas = qRgb(1, 2, 3); // a colour no cell has
inline constexpr std::uint16_t kCellsImage = 1;
inline constexpr std::uint16_t kMissingImage = 2;
inline const QRect kMagentaCell(100, 60, kCell, kCell);

// Colour of the picture pixel (x, y) of image 1.
inline QRgb pictureColour(int x, int y) {
    if (kMagentaCell.contains(x, y)) {
        return lum2wui::testing::kMagenta;
    }
    return lum2wui::testing::cellColour(x / kCell, y / kCell);
}

// An image control of image 1 showing `cell`, visible, 3 states, margins of 10.
inline _struct_ctl imageControl(std::uint16_t id, QRect cell) {
    _struct_ctl record{};
    record.id = id;
    record.image = kCellsImage;
    record.imgX = std::uint16_t(cell.x());
    record.imgY = std::uint16_t(cell.y());
    record.imgW = std::uint16_t(cell.width());
    record.imgH = std::uint16_t(cell.height());
    record.visible = 1;
    record.stateCount = 3;
    record.splitX1 = record.splitX2 = record.splitY1 = record.splitY2 = kCell;
    return record;
}

inline _struct_ctl buttonControl(std::uint16_t id, QRect cell) {
    _struct_ctl record = imageControl(id, cell);
    record.type = 1;
    return record;
}

// A host's control window: paints its control from its own paint handling, with the
// state the record holds, as hosts do.
class HostWindow : public QWidget {
public:
    HostWindow(std::uint32_t handle, unsigned int id, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_handle(handle)
        , m_id(id) {}

    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override {
        ++m_paints;
        QPainter painter(this);
        const _struct_ctl* control = wuiGetControlById(m_handle, m_id);
        wuiPaintControl(this, &painter, m_handle, m_id, control != nullptr ? control->state : 0,
                        false, false);
    }

private:
    std::uint32_t m_handle;
    unsigned int m_id;
    int m_paints = 0;
};

class DrawingDocument : public ::testing::Test {
protected:
    void SetUp() override {
        QImage picture = lum2wui::testing::cellPicture(12, 8, QSize(kCell, kCell));
        lum2wui::testing::paintMagenta(picture, kMagentaCell);
        lum2wui::testing::writePng(picture, m_dir.path() / "cells.png");
        const auto skin = skinPath();
        lum2wui::testing::SkinFileWriter(skin)
            .identification()
            .image(kCellsImage, "cells.png")
            .image(kMissingImage, "missing.png")
            .close();
        m_handle = wuiOpen(skin.string().c_str());
        ASSERT_NE(m_handle, 0u);
        wuiSetRuntimePath(m_handle, m_dir.path().string() + "/");
    }

    void TearDown() override { wuiClose(m_handle); }

    // Files the record as a host does; the document owns it afterwards.
    _struct_ctl& add(const _struct_ctl& record) {
        auto* filed = new _struct_ctl(record);
        const int result = wuiAddControl(m_handle, filed);
        EXPECT_EQ(result, 0);
        if (result != 0) {
            delete filed;
            throw std::runtime_error("control not filed");
        }
        return *filed;
    }

    // A canvas painted by wuiPaintControl for `window`.
    QImage paint(QWidget* window, std::uint16_t id, unsigned char state = 0,
                 bool drawHidden = false, bool centre = false, QSize size = QSize(200, 120)) {
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(kCanvas);
        QPainter painter(&canvas);
        wuiPaintControl(window, &painter, m_handle, id, state, drawHidden, centre);
        return canvas;
    }

    // The same for control 1 in a window of `windowSize` that lives for this paint.
    QImage paintIn(QSize windowSize, unsigned char state = 0, QSize size = QSize(200, 120)) {
        QWidget window;
        window.resize(windowSize);
        return paint(&window, 1, state, false, false, size);
    }

    // Closes the document (its controls reach the file) and opens the file again.
    void reopen() {
        wuiClose(m_handle);
        m_handle = wuiOpen(skinPath().string().c_str());
        ASSERT_NE(m_handle, 0u);
        wuiSetRuntimePath(m_handle, m_dir.path().string() + "/");
    }

    std::uint32_t handle() const { return m_handle; }
    const std::filesystem::path& folder() const { return m_dir.path(); }

private:
    std::filesystem::path skinPath() const { return m_dir.path() / "skin.lcf"; }

    platform::testing::ScratchDirectory m_dir;
    std::uint32_t m_handle = 0;
};

} // namespace lum2wui_test
