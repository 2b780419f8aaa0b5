#include "lum2wui/picture/picture_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "lum2wui/picture/tests/bmp_bytes.h"
#include "platform/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using lum2wui::readPicturePart;
using platform::testing::writeFile;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
const QRect kEverything(0, 0, 100000, 100000);

QImage filled(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

std::string cutByOne(std::string bytes) {
    bytes.pop_back();
    return bytes;
}

// Every way a picture file can be unusable gives a null image, promptly: a picture
// whose header claims more pixels than Qt's allocation limit allows is refused from
// the header alone, and no kind of file can make the read wait.
TEST(ReadPicturePart, RefusesWhatCannotBeDrawn) {
    const platform::testing::ScratchDirectory scratch;
    const fs::path dir = scratch.path();
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.png");
    struct Case {
        const char* label;
        std::string bytes; // written to the file unless `path` names another
        std::string path;
    };
    const Case cases[] = {
        {"missing file", {}, (dir / "missing.png").string()},
        {"empty file", {}, {}},
        {"text, not a picture", "[SUMMARY]\nfileflag=KIV2DWUIENGINE\n", {}},
        {"header claims 30000 x 30000", lum2wui_test::bmpHeaderClaiming(30000, 30000), {}},
        {"header claims 0 x 3", lum2wui_test::bmpHeaderClaiming(0, 3), {}},
        {"70 bytes claiming 5000 x 5000", lum2wui_test::bmpHeaderClaiming(5000, 5000), {}},
        {"a BMP one byte short", cutByOne(lum2wui_test::bmpOf(filled(20, 20, 1))), {}},
        {"a FIFO without a writer", {}, (dir / "fifo.png").string()},
        {"a folder", {}, (dir / "folder.png").string()},
        {"an endless device", {}, "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = c.path.empty() ? (dir / "case.bmp").string() : c.path;
        if (c.path.empty()) {
            writeFile(path, c.bytes);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(readPicturePart(path, kEverything, kNoLimit).pixels.isNull());
        // Decoding 3.6 GB of pixels would take far longer than reading a header.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(ReadPicturePart, ReadsPicturesWithinTheLimitAsStored) {
    const platform::testing::ScratchDirectory scratch;
    QImage picture = filled(300, 200, qRgb(200, 0, 100));
    picture.setPixel(299, 199, qRgb(1, 2, 3));
    for (const char* format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        const std::string path =
            (scratch.path() / (std::string("名字 with space.") + format)).string();
        ASSERT_TRUE(picture.save(QString::fromStdString(path), format));
        const lum2wui::PicturePart read = readPicturePart(path, kEverything, kNoLimit);
        ASSERT_EQ(read.pixels.size(), QSize(300, 200));
        EXPECT_EQ(read.area, QRect(0, 0, 300, 200));
        EXPECT_EQ(read.size, QSize(300, 200));
        EXPECT_EQ(read.pixels.pixel(0, 0), qRgb(200, 0, 100));
        EXPECT_EQ(read.pixels.pixel(299, 199), qRgb(1, 2, 3));
    }
}

// Only the part asked for is kept, clipped to the picture; a part beside the picture
// reads its top left pixel, which still shows whether the file decodes.
TEST(ReadPicturePart, KeepsThePartAskedFor) {
    const platform::testing::ScratchDirectory scratch;
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            picture.setPixel(x, y, qRgb(x, y, 7));
        }
    }
    const std::string path = (scratch.path() / "ramp.png").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    const struct {
        const char* label;
        QRect wanted;
        QRect area;
    } cases[] = {
        {"inside", {5, 6, 10, 4}, {5, 6, 10, 4}},
        {"over the right and bottom edges", {30, 20, 50, 50}, {30, 20, 10, 10}},
        {"from negative coordinates", {-5, -5, 10, 10}, {0, 0, 5, 5}},
        {"the whole picture", {0, 0, 40, 30}, {0, 0, 40, 30}},
        {"beside the picture", {100, 100, 5, 5}, {0, 0, 1, 1}},
        {"nothing", {}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const lum2wui::PicturePart read = readPicturePart(path, c.wanted, kNoLimit);
        EXPECT_EQ(read.area, c.area);
        EXPECT_EQ(read.size, QSize(40, 30));
        ASSERT_EQ(read.pixels.size(), c.area.size());
        const QPoint last = c.area.bottomRight();
        EXPECT_EQ(read.pixels.pixel(read.pixels.rect().bottomRight()), qRgb(last.x(), last.y(), 7));
    }
}

// The allowance bounds what decoding holds at once: the part alone where the format
// can decode a part (JPEG), the whole picture where it cannot (PNG).
TEST(ReadPicturePart, HoldsNoMoreThanItsAllowance) {
    const platform::testing::ScratchDirectory scratch;
    const QImage picture = filled(512, 512, qRgb(90, 90, 90)); // 1 MB decoded
    const std::string png = (scratch.path() / "p.png").string();
    const std::string jpeg = (scratch.path() / "p.jpg").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg)));
    const std::uint64_t whole = lum2wui::decodedBytes(QSize(512, 512));
    const std::uint64_t part = lum2wui::decodedBytes(QSize(16, 16));
    const struct {
        const char* label;
        const std::string& path;
        QRect wanted;
        std::uint64_t allowance;
        bool read;
    } cases[] = {
        {"PNG, the whole within", png, kEverything, whole, true},
        {"PNG, the whole a byte over", png, kEverything, whole - 1, false},
        {"PNG, a part: decoded whole first", png, {0, 0, 16, 16}, part, false},
        {"PNG, a part with room for the whole", png, {0, 0, 16, 16}, whole, true},
        {"JPEG, a part decoded alone", jpeg, {0, 0, 16, 16}, part, true},
        {"JPEG, the whole a byte over", jpeg, kEverything, whole - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(!readPicturePart(c.path, c.wanted, c.allowance).pixels.isNull(), c.read);
    }
}

// The limit is the host's: a host that lowers it gets pictures refused at its limit.
TEST(ReadPicturePart, FollowsTheHostsAllocationLimit) {
    const platform::testing::ScratchDirectory scratch;
    const std::string path = (scratch.path() / "large.png").string();
    ASSERT_TRUE(filled(1024, 1024, qRgb(5, 6, 7)).save(QString::fromStdString(path))); // 4 MB

    const int hostLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(3);
    const bool refusedUnderThreeMegabytes =
        readPicturePart(path, kEverything, kNoLimit).pixels.isNull();
    QImageReader::setAllocationLimit(4);
    const bool readUnderFourMegabytes =
        !readPicturePart(path, kEverything, kNoLimit).pixels.isNull();
    QImageReader::setAllocationLimit(hostLimit);
    EXPECT_TRUE(refusedUnderThreeMegabytes);
    EXPECT_TRUE(readUnderFourMegabytes);
}

} // namespace
