// Picture files a hostile skin can name, through the shared library as a host calls
// it: none may block the host's GUI thread, and none may be read from outside the
// folder the host gave for pictures.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/include/lum2wui.h"
#include "lum2wui/picture/tests/bmp_bytes.h"
#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using lum2wui::testing::cellColour;
using lum2wui::testing::cellPicture;
using lum2wui::testing::SkinFileWriter;
using lum2wui::testing::writePng;
using platform::testing::writeFile;

constexpr int kCell = 10;
constexpr auto kPrompt = std::chrono::seconds(2);

struct PictureCase {
    const char* label;
    std::string name; // as the skin's image table names it
    bool drawn;
};

// The skin's pictures live in <scratch>/skin/; <scratch>/outside.png lies beside that
// folder, a picture the skin must not reach.
class HostilePictures : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path skin = m_scratch.path() / "skin";
        const QImage cells = cellPicture(2, 2, QSize(kCell, kCell));
        writePng(cells, skin / "cells.png");
        writePng(cells, m_scratch.path() / "outside.png");
        ASSERT_EQ(::mkfifo((skin / "fifo.png").c_str(), 0600), 0);
        fs::create_directory(skin / "folder.png");
        fs::create_directory(skin / "pics");
        fs::create_symlink("/dev/zero", skin / "zero.png");
        writeFile(skin / "claims.bmp", lum2wui_test::bmpHeaderClaiming(5000, 5000));
        std::string cut = lum2wui_test::bmpOf(cellPicture(2, 2, QSize(kCell, kCell)));
        cut.resize(cut.size() - 1);
        writeFile(skin / "cut.bmp", cut);
        writeFile(skin / "whole.bmp", lum2wui_test::bmpOf(cells));
    }

    // Opens a skin whose image 1 is `name`, shown by control 1 (the cell (0, 0), cut to
    // its region), with the pictures' folder as runtime path.
    std::uint32_t openSkinNaming(const std::string& name) {
        const fs::path path = m_scratch.path() / "skin" / "look.lcf";
        fs::remove(path);
        SkinFileWriter(path).identification().image(1, name).control(
            1, {{"IMG", 1}, {"IMGW", kCell}, {"IMGH", kCell}, {"NEEDSETRGN", 1}});
        const std::uint32_t handle = wuiOpen(path.c_str());
        wuiSetRuntimePath(handle, (m_scratch.path() / "skin").string() + "/");
        return handle;
    }

    platform::testing::ScratchDirectory m_scratch;
};

TEST_F(HostilePictures, AreRefusedPromptlyAsAMissingPictureIs) {
    const std::string outside = (m_scratch.path() / "outside.png").string();
    const PictureCase cases[] = {
        {"a picture in the skin's folder", "cells.png", true},
        {"a name that climbs and comes back", "pics/../cells.png", true},
        {"an uncut BMP", "whole.bmp", true},
        {"a FIFO without a writer", "fifo.png", false},
        {"a folder", "folder.png", false},
        {"a link to /dev/zero", "zero.png", false},
        {"a 70-byte BMP whose header claims 5000 x 5000", "claims.bmp", false},
        {"a BMP one byte shorter than its header says", "cut.bmp", false},
        {"a name that climbs out of the folder", "../outside.png", false},
        {"a name that climbs far out", "../../../../../../../../.." + outside, false},
        {"a climb out written as on Windows", "..\\outside.png", false},
        {"a climb out after a folder", "pics/../../outside.png", false},
        {"an absolute name", outside, false},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint32_t handle = openSkinNaming(c.name);
        ASSERT_NE(handle, 0u);
        const auto start = std::chrono::steady_clock::now();
        QImage canvas(kCell, kCell, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QWidget window;
        {
            QPainter painter(&canvas);
            wuiPaintControl(&window, &painter, handle, 1, 0, false, false);
            wuiSetControlRgn(&window, handle, 1);
            EXPECT_EQ(wuiDrawImageById(handle, 1, &painter, 0, 0, 0), c.drawn ? 1 : 0);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
        EXPECT_EQ(canvas.pixel(2, 2), c.drawn ? cellColour(0, 0) : qRgb(0, 0, 0));
        // A region is cut only from a picture that was read.
        EXPECT_EQ(window.mask().isEmpty(), !c.drawn);
        wuiClose(handle);
    }
}

} // namespace
