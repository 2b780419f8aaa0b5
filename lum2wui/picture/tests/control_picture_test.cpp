#include "lum2wui/picture/control_picture.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QImage>

#include "lum2wui/picture/picture_file.h"
#include "platform/testing/test_files.h"

namespace {

using lum2wui::ControlPicture;
using lum2wui::DecodedBudget;
using lum2wui::decodedBytes;

// A 100 x 100 picture whose pixel (x, y) has red x and green y.
class ControlPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage picture(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                picture.setPixel(x, y, qRgb(x, y, 0));
            }
        }
        ASSERT_TRUE(picture.save(QString::fromStdString(m_path)));
    }

    // PNG decodes the whole picture for a moment: 40,000 bytes.
    static constexpr std::uint64_t kWhole = 100 * 100 * 4;
    // Room to decode a part of 10 x 10 pixels and keep it.
    static constexpr std::uint64_t kFirst = kWhole + 10 * 10 * 4;

    platform::testing::ScratchDirectory m_scratch;
    const std::string m_path = (m_scratch.path() / "ramp.png").string();
};

TEST_F(ControlPictureTest, KeepsThePartItShowsAndPaysForIt) {
    DecodedBudget budget(kFirst);
    {
        ControlPicture picture(m_path, budget, QRect(20, 30, 10, 10), QRect(20, 30, 10, 10));
        ASSERT_TRUE(picture.usable());
        EXPECT_EQ(picture.origin(), QPoint(20, 30));
        EXPECT_EQ(picture.pixels().size(), QSize(10, 10));
        EXPECT_EQ(picture.pixels().pixel(0, 0), qRgb(20, 30, 0));
        EXPECT_EQ(budget.available(), kWhole);
        EXPECT_TRUE(picture.cover(QRect(25, 35, 5, 5))) << "held already";
    }
    EXPECT_EQ(budget.available(), kFirst) << "all given back";
}

// Each row asks a fresh picture, holding the part (10, 10, 10, 10), to cover more. A
// larger part is decoded while the old one is still held, beside its copy in the
// drawing format.
TEST_F(ControlPictureTest, GrowsWithinTheBudgetOnly) {
    const struct {
        const char* label;
        std::uint64_t budget;
        QRect wanted;
        bool covered;
        QRect held; // origin and size of the pixels afterwards
    } cases[] = {
        {"inside what is held", kFirst, {12, 12, 3, 3}, true, {10, 10, 10, 10}},
        {"partly outside the picture: only the inside counts",
         kFirst + 90 * 90 * 4,
         {90, 90, 20, 20},
         true,
         {10, 10, 90, 90}},
        {"more, with room", kWhole * 2, {40, 40, 10, 10}, true, {10, 10, 40, 40}},
        {"more than the budget holds", kFirst, {40, 40, 10, 10}, false, {10, 10, 10, 10}},
        {"wholly outside the picture", kFirst, {200, 200, 5, 5}, true, {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DecodedBudget budget(c.budget);
        ControlPicture picture(m_path, budget, QRect(10, 10, 10, 10), QRect(10, 10, 10, 10));
        ASSERT_TRUE(picture.usable());
        EXPECT_EQ(picture.cover(c.wanted), c.covered);
        EXPECT_EQ(QRect(picture.origin(), picture.pixels().size()), c.held);
        const QPoint corner = c.held.bottomRight();
        EXPECT_EQ(picture.pixels().pixel(c.held.width() - 1, c.held.height() - 1),
                  qRgb(corner.x(), corner.y(), 0));
        EXPECT_EQ(budget.available(), c.budget - decodedBytes(c.held.size()));
    }
}

TEST_F(ControlPictureTest, FailsAsAMissingPictureWhenItCannotBeHad) {
    const struct {
        const char* label;
        std::optional<std::string> path;
        std::uint64_t budget;
        QRect first;
        QRect fallback;
        bool usable;
    } cases[] = {
        {"a name refused", std::nullopt, kWhole, {0, 0, 10, 10}, {0, 0, 10, 10}, false},
        {"a missing file", m_path + ".gone", kWhole, {0, 0, 10, 10}, {0, 0, 10, 10}, false},
        {"past the budget", m_path, kFirst - 1, {0, 0, 10, 10}, {0, 0, 10, 10}, false},
        {"the cells of all controls past the budget, its own within",
         m_path,
         kFirst,
         {0, 0, 100, 100},
         {0, 0, 10, 10},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DecodedBudget budget(c.budget);
        ControlPicture picture(c.path, budget, c.first, c.fallback);
        EXPECT_EQ(picture.usable(), c.usable);
        EXPECT_EQ(picture.cover(QRect(0, 0, 1, 1)), c.usable);
    }
}

TEST_F(ControlPictureTest, AKeyedCopyIsPaidForOrRefused) {
    const std::uint64_t part = decodedBytes(QSize(10, 10));
    DecodedBudget budget(kFirst + part);
    ControlPicture picture(m_path, budget, QRect(0, 0, 10, 10), QRect(0, 0, 10, 10));
    ASSERT_TRUE(picture.usable());
    ASSERT_TRUE(budget.take(kWhole + 1)); // another picture's share leaves too little
    EXPECT_TRUE(picture.keyed(qRgb(3, 4, 0)).isNull());
    budget.giveBack(kWhole + 1);
    const QImage& keyed = picture.keyed(qRgb(3, 4, 0));
    ASSERT_FALSE(keyed.isNull());
    EXPECT_EQ(qAlpha(keyed.pixel(3, 4)), 0);
    EXPECT_EQ(keyed.pixel(4, 3), qRgb(4, 3, 0));
    EXPECT_EQ(budget.available(), kWhole);
}

} // namespace

// Twins of twice the size (NAME@2x.EXT), beside pictures of 10 x 10 pixels.
class SharpTwin : public ::testing::Test {
protected:
    // Writes a picture of `size`, one colour, at `name` in the scratch folder.
    std::string write(const std::string& name, QSize size, QRgb colour) {
        const auto path = m_scratch.path() / name;
        std::filesystem::create_directories(path.parent_path());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));
        return path.string();
    }

    static constexpr QRect kPart{2, 2, 4, 4};
    platform::testing::ScratchDirectory m_scratch;
};

TEST_F(SharpTwin, IsFoundBesideThePictureByItsName) {
    const struct {
        const char* picture;
        const char* twin;
    } cases[] = {
        {"plain.png", "plain@2x.png"}, {"two.dots.png", "two.dots@2x.png"},
        {"no_suffix", "no_suffix@2x"}, {"folder.v2/no_suffix", "folder.v2/no_suffix@2x"},
        {".hidden", ".hidden@2x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        DecodedBudget budget;
        const std::string path = write(c.picture, QSize(10, 10), qRgb(1, 1, 1));
        write(c.twin, QSize(20, 20), qRgb(2, 2, 2));
        ControlPicture picture(path, budget, kPart, kPart);
        ControlPicture* twin = picture.sharp(kPart);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->pixels().pixel(0, 0), qRgb(2, 2, 2));
        EXPECT_EQ(twin->origin(), QPoint(4, 4)) << "the part, doubled";
    }
}

// The twin's part is paid for from the picture's budget, and a twin the budget has no
// room for leaves the picture as it was.
TEST_F(SharpTwin, IsPaidForFromThePicturesBudget) {
    const std::string path = write("budget.png", QSize(10, 10), qRgb(1, 1, 1));
    write("budget@2x.png", QSize(20, 20), qRgb(2, 2, 2));
    const std::uint64_t part = decodedBytes(kPart.size());
    // The twin decodes whole for a moment beside its part's copy, while the picture's
    // part is held.
    const std::uint64_t twinWhole = decodedBytes(QSize(20, 20));
    const std::uint64_t enough = part + twinWhole + 4 * part;
    for (const auto& [room, found] : {std::pair{enough, true}, {enough - 1, false}}) {
        SCOPED_TRACE(room);
        DecodedBudget budget(room);
        ControlPicture one(path, budget, kPart, kPart);
        ASSERT_TRUE(one.usable());
        EXPECT_EQ(one.sharp(kPart) != nullptr, found);
        EXPECT_EQ(budget.available(), found ? twinWhole : room - part)
            << "the picture's part and the twin's are held";
        EXPECT_TRUE(one.usable());
    }
}
