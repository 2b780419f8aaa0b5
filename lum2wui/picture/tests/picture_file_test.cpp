#include "lum2wui/picture/picture_file.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "platform/testing/test_files.h"

namespace {

using platform::testing::readFile;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;

// A 4 x 3 BMP whose header then claims another size. BMP keeps its size in plain
// little-endian fields without a checksum, so the claim reaches the reader as is.
std::string bmpClaiming(int width, int height, const std::string& scratch) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    const std::string path = scratch + "/small.bmp";
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
    std::string bytes = readFile(path);
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
        bytes[22 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Every way a picture file can be unusable gives a null image, and a picture whose
// header claims more pixels than Qt's allocation limit allows is refused from the
// header alone, before any pixel is decoded.
TEST(ReadPictureFile, RefusesWhatCannotBeDrawn) {
    ScratchDirectory scratch;
    const std::string dir = scratch.path().string();
    struct Case {
        const char* label;
        std::string bytes; // empty with `missing` set: no file at all
        bool missing = false;
    };
    const Case cases[] = {
        {"missing file", {}, true},
        {"empty file", {}},
        {"text, not a picture", "[SUMMARY]\nfileflag=KIV2DWUIENGINE\n"},
        {"header claims 30000 x 30000", bmpClaiming(30000, 30000, dir)},
        {"header claims 0 x 3", bmpClaiming(0, 3, dir)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir + "/case.bmp";
        std::filesystem::remove(path);
        if (!c.missing) {
            writeFile(path, c.bytes);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(lum2wui::readPictureFile(path).isNull());
        // Decoding 3.6 GB of pixels would take far longer than reading a header.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(ReadPictureFile, ReadsPicturesWithinTheLimitAsStored) {
    ScratchDirectory scratch;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 100));
    picture.setPixel(299, 199, qRgb(1, 2, 3));
    const std::string path = scratch.path().string() + "/名字 with space.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));

    const QImage read = lum2wui::readPictureFile(path);
    ASSERT_EQ(read.size(), QSize(300, 200));
    EXPECT_EQ(read.pixel(0, 0), qRgb(200, 0, 100));
    EXPECT_EQ(read.pixel(299, 199), qRgb(1, 2, 3));
}

// The limit is the host's: a host that lowers it gets pictures refused at its limit.
TEST(ReadPictureFile, FollowsTheHostsAllocationLimit) {
    ScratchDirectory scratch;
    QImage picture(1024, 1024, QImage::Format_RGB32); // 4 MB decoded
    picture.fill(qRgb(5, 6, 7));
    const std::string path = scratch.path().string() + "/large.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));

    const int hostLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(3);
    const bool refusedUnderThreeMegabytes = lum2wui::readPictureFile(path).isNull();
    QImageReader::setAllocationLimit(4);
    const bool readUnderFourMegabytes = !lum2wui::readPictureFile(path).isNull();
    QImageReader::setAllocationLimit(hostLimit);
    EXPECT_TRUE(refusedUnderThreeMegabytes);
    EXPECT_TRUE(readUnderFourMegabytes);
}

} // namespace
