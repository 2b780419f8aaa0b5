// What hostile and large pictures cost a host: the resident memory of this process
// (its own executable, so that no other test's peak shows) while a skin's pictures
// load through the shared library.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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
using lum2wui::testing::SkinFileWriter;

constexpr std::int64_t kMegabyte = 1 << 20;
// Every document may keep this many bytes of decoded pictures.
constexpr std::int64_t kDocumentBudget = 256 * kMegabyte;

// A field of /proc/self/status in bytes (it is given in kB); -1 when missing.
std::int64_t statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        std::int64_t kilobytes = 0;
        if (key == name + ":" && status >> kilobytes) {
            return kilobytes * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

// Starts a new peak: VmHWM becomes the resident size of now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A picture of `side` x `side` pixels of one colour: a small file that decodes large.
void writePlain(const fs::path& path, int side) {
    QImage picture(side, side, QImage::Format_Grayscale8);
    picture.fill(0);
    lum2wui::testing::writePng(picture, path);
}

struct MemoryCase {
    const char* label;
    int pictures;            // image ids 1 .. pictures, each shown by the control of its id
    std::string file;        // the file each names
    int cell;                // each control shows the cell (0, 0, cell, cell)
    std::vector<int> drawn;  // for each control, in order: 1 when its paint showed the picture
    std::int64_t mostGrowth; // bytes the resident peak may pass the start by
};

class PictureMemory : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_scratch.path();
        platform::testing::writeFile(m_folder / "claims.bmp",
                                     lum2wui_test::bmpHeaderClaiming(5000, 5000));
        // 5790 x 5790 x 4 bytes is just below Qt's default allocation limit of 128 MB.
        writePlain(m_folder / "plain5790.png", 5790);
        writePlain(m_folder / "plain4096.png", 4096);
    }

    std::uint32_t open(const MemoryCase& c) {
        const fs::path skin = m_folder / "look.lcf";
        fs::remove(skin);
        {
            SkinFileWriter writer(skin);
            writer.identification();
            for (int id = 1; id <= c.pictures; ++id) {
                writer.image(id, c.file)
                    .control(id,
                             {{"IMG", id}, {"IMGW", c.cell}, {"IMGH", c.cell}, {"NEEDSETRGN", 1}});
            }
        }
        const std::uint32_t handle = wuiOpen(skin.c_str());
        wuiSetRuntimePath(handle, m_folder.string() + "/");
        return handle;
    }

    platform::testing::ScratchDirectory m_scratch;
    fs::path m_folder;
};

TEST_F(PictureMemory, StaysWithinTheDocumentsBudget) {
    const MemoryCase cases[] = {
        {"twenty 70-byte BMPs claiming 5000 x 5000", 20, "claims.bmp", 5000,
         std::vector<int>(20, 0), 16 * kMegabyte},
        // Only the cell is kept, so all six load; a format that cannot decode a part
        // alone still decodes the whole picture for a moment, one picture at a time.
        {"six 5790 x 5790 pictures, a small cell of each", 6, "plain5790.png", 16,
         std::vector<int>(6, 1), kDocumentBudget},
        // Three of 64 MB are kept; the fourth would need room for its decoding beside
        // its copy in the drawing format, and fails as a missing picture would.
        {"five 4096 x 4096 pictures shown whole",
         5,
         "plain4096.png",
         4096,
         {1, 1, 1, 0, 0},
         kDocumentBudget + 32 * kMegabyte},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint32_t handle = open(c);
        ASSERT_NE(handle, 0u);
        const std::int64_t start = statusField("VmRSS");
        resetPeak();
        std::vector<int> drawn;
        for (int id = 1; id <= c.pictures; ++id) {
            // Painted as a host paints it, its region cut on the way; the pictures are
            // black, the canvas white.
            QImage canvas(8, 8, QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QWidget window;
            {
                QPainter painter(&canvas);
                wuiPaintControl(&window, &painter, handle, id, 0, false, false);
            }
            drawn.push_back(canvas.pixel(1, 1) == qRgb(0, 0, 0) ? 1 : 0);
        }
        const std::int64_t growth = statusField("VmHWM") - start;
        std::cout << "[ memory   ] " << c.label << ": peak " << growth / kMegabyte
                  << " MB above the start\n";
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_LE(growth, c.mostGrowth);
        wuiClose(handle);
    }
}

// Cutting a region takes the picture kept for drawing: calls after the first decode
// nothing again, so they cost a fraction of the first.
TEST_F(PictureMemory, RegionCutsReuseTheDecodedPicture) {
    const MemoryCase large{"", 1, "plain5790.png", 16, {1}, 0};
    const std::uint32_t handle = open(large);
    ASSERT_NE(handle, 0u);
    QWidget window;
    const auto start = std::chrono::steady_clock::now();
    wuiSetControlRgn(&window, handle, 1);
    const auto first = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(window.mask().boundingRect(), QRect(0, 0, 16, 16));
    for (int call = 0; call < 9; ++call) {
        wuiSetControlRgn(&window, handle, 1);
    }
    const auto later = std::chrono::steady_clock::now() - start - first;
    std::cout << "[ time     ] first cut "
              << std::chrono::duration_cast<std::chrono::milliseconds>(first).count()
              << " ms, nine more "
              << std::chrono::duration_cast<std::chrono::milliseconds>(later).count() << " ms\n";
    EXPECT_LT(later, first);
    wuiClose(handle);
}

} // namespace
