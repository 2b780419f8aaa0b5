/*
 * Checks readSkinFile and createSkinFile against files built by SkinFileWriter in a fresh scratch
 * directory. Reading opens a file only when its "fileflag" key matches exactly, and it leaves the
 * file unchanged. Keys a control leaves out take defaults, stored values keep their low bits, and
 * the first name that yields an id wins. Other tests cover how picturePath joins the runtime path
 * to a picture name and refuses names that lead out of the folder. Creating writes the
 * identification block and keeps the old file's other content.
 */
#include "lum2wui/document/skin_reader.h"

#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"

namespace lum2wui {
namespace {

using platform::testing::ScratchDirectory;
using testing::SkinFileWriter;

// Each test gets its own scratch directory, so a.skin exists only once a test writes it.
class SkinReader : public ::testing::Test {
protected:
    std::filesystem::path skin() const { return m_scratch.path() / "a.skin"; }
    // Null when the file is missing or is not accepted as a skin.
    std::unique_ptr<SkinDocument> read() const { return readSkinFile(skin().string()); }

    ScratchDirectory m_scratch;
};

// The identification block as creating a skin file writes it.
std::vector<testing::StoredKey> createdSummary(const std::string& toolVersion) {
    // The keys come back in this order when nothing was in the file before; toolver is the text
    // given by the caller.
    return {{"summary", "Kiv平面窗口界面库"},
            {"fileflag", "KIV2DWUIENGINE"},
            {"author", "Tarlo Vesk"},
            {"filever", "1"},
            {"toolver", toolVersion}};
}

// One "fileflag" value, and whether reading must accept it.
struct FlagCase {
    const char* label;
    const char* flag; // null: no "fileflag" key at all
    bool accepted;
};

class SkinFlag : public SkinReader, public ::testing::WithParamInterface<FlagCase> {};

// The writer lives in an inner block, so it is gone before the file is read back.
TEST_P(SkinFlag, OnlyTheExactFlagOpens) {
    const FlagCase& c = GetParam();
    {
        SkinFileWriter writer(skin());
        writer.text("SUMMARY", "author", "someone").control(1, {{"CTLX", 3}});
        if (c.flag != nullptr) {
            writer.identification(c.flag);
        }
    }
    // Reading, whether it accepts or refuses, must leave the bytes as they were.
    const std::string before = platform::testing::readFile(skin());
    EXPECT_EQ(read() != nullptr, c.accepted) << c.label;
    EXPECT_EQ(platform::testing::readFile(skin()), before) << c.label;
}

// Only a byte-for-byte match opens the file: a change of case, one changed letter, a trailing
// blank, a missing letter or an empty value all refuse it.
INSTANTIATE_TEST_SUITE_P(
    Flags, SkinFlag,
    ::testing::Values(FlagCase{"exact", "KIV2DWUIENGINE", true},
                      FlagCase{"missing", nullptr, false}, FlagCase{"empty", "", false},
                      FlagCase{"lower case", "kiv2dwuiengine", false},
                      FlagCase{"one letter in lower case", "KIV2DWUIENGINe", false},
                      FlagCase{"last letter off", "KIV2DWUIENGINF", false},
                      FlagCase{"trailing blank", "KIV2DWUIENGINE ", false},
                      FlagCase{"one letter short", "KIV2DWUIENGIN", false}));

// A missing file gives null, and reading does not create it.
TEST_F(SkinReader, MissingFileIsNoSkin) {
    EXPECT_EQ(read(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(skin()));
}

// The identification alone is enough: no controls, no images, and an empty runtime path.
TEST_F(SkinReader, FlagAloneGivesAnEmptyDocument) {
    SkinFileWriter(skin()).identification();
    const auto document = read();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->images().empty());
    EXPECT_TRUE(document->controls().empty());
    EXPECT_EQ(document->runtimePath(), "");
}

// A control that gives only its type still gets visible 1, stateCount 3 and splits of 10; every
// other field is 0.
TEST_F(SkinReader, MissingKeysTakeTheirDefaults) {
    SkinFileWriter(skin()).identification().control(9, {{"CTLTYPE", 1}});
    const auto document = read();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->findControl(9), nullptr);
    const _struct_ctl& record = *document->findControl(9)->record;
    EXPECT_EQ(record.id, 9);
    EXPECT_EQ(record.type, 1);
    EXPECT_EQ(record.visible, 1);
    EXPECT_EQ(record.stateCount, 3);
    EXPECT_EQ(record.splitX1, 10);
    EXPECT_EQ(record.splitX2, 10);
    EXPECT_EQ(record.splitY1, 10);
    EXPECT_EQ(record.splitY2, 10);
    EXPECT_EQ(record.needSetRgn, 0);
    for (std::uint16_t value : {record.image, record.imgX, record.imgY, record.imgW, record.imgH,
                                record.ctlX, record.ctlY, record.ctlW, record.ctlH}) {
        EXPECT_EQ(value, 0);
    }
    for (std::uint8_t value :
         {record.align, record.state, record.adjustPosition, record.adjustSize, record.splitType}) {
        EXPECT_EQ(value, 0);
    }
}

// sampleControl sets every stored key, so memcmp over the bytes before window compares every field
// the file feeds.
TEST_F(SkinReader, EveryKeyReachesItsFieldAndRuntimeFieldsStartClear) {
    _struct_ctl written = testing::sampleControl(12);
    written.type = 1;
    written.splitType = 3;
    SkinFileWriter(skin()).identification().control(written);
    const auto document = read();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->findControl(12), nullptr);
    const _struct_ctl& record = *document->findControl(12)->record;
    written.window = nullptr;
    EXPECT_EQ(std::memcmp(&record, &written, offsetof(_struct_ctl, window)), 0);
    // The fields after window are kept at run time and start clear whatever the file holds.
    EXPECT_EQ(record.sized, 0);
    EXPECT_EQ(record.rgnApplied, 0);
    EXPECT_EQ(record.window, nullptr);
}

// One key, the integer the file holds for it, and the value the record must end up with.
struct LowBitsCase {
    const char* key;
    std::int64_t raw;
    std::uint16_t stored;
};

class ControlValue : public SkinReader, public ::testing::WithParamInterface<LowBitsCase> {};

TEST_P(ControlValue, KeepsTheLowBitsOfWhatTheFileHolds) {
    const LowBitsCase& c = GetParam();
    SkinFileWriter(skin()).identification().control(1, {{c.key, c.raw}});
    const auto document = read();
    ASSERT_NE(document, nullptr);
    const _struct_ctl& record = *document->findControl(1)->record;
    // Each field is widened to 16 bits, so 8-bit fields compare the same way.
    const std::map<std::string, std::uint16_t> fields{{"IMGW", record.imgW},
                                                      {"IMGH", record.imgH},
                                                      {"CTLTYPE", record.type},
                                                      {"CTLX", record.ctlX},
                                                      {"CTLVISIBLE", record.visible},
                                                      {"NEEDSETRGN", record.needSetRgn},
                                                      {"DBDEFAULTSTATE", record.state},
                                                      {"WINSPLITY2", record.splitY2}};
    EXPECT_EQ(fields.at(c.key), c.stored) << c.key << " = " << c.raw;
}

// Values wrap to the field's width: 65541 in the 16-bit IMGW gives 5, and 257 in CTLTYPE gives 1.
// -2 in the 8-bit state gives 254. CTLVISIBLE and NEEDSETRGN become 1 for any value that is not
// zero, so 256 gives 1, not 0. The clamped 4294967301 keeps 65535, not the 5 that its exact value
// would give.
INSTANTIATE_TEST_SUITE_P(
    Values, ControlValue,
    ::testing::Values(LowBitsCase{"IMGW", 65541, 5}, LowBitsCase{"CTLTYPE", 257, 1},
                      LowBitsCase{"CTLX", -1, 65535}, LowBitsCase{"DBDEFAULTSTATE", -2, 254},
                      LowBitsCase{"CTLVISIBLE", 0, 0}, LowBitsCase{"CTLVISIBLE", 5, 1},
                      LowBitsCase{"CTLVISIBLE", 256, 1}, LowBitsCase{"NEEDSETRGN", -3, 1},
                      LowBitsCase{"WINSPLITY2", 0, 0},
                      // The store clamps integers to 32 bits before the low bits are taken.
                      LowBitsCase{"IMGH", 4294967301, 65535}));

// CTL65541 and CTL5 both yield id 5, so CTL5 and CTL05 are dropped; CTL-1 takes 65535 before
// CTL65535 can. Likewise IMG (0) beats IMG0, and IMG3 beats IMG03 and IMG65539. The stored id is
// the parsed one, 5, not 65541.
TEST_F(SkinReader, FirstNameForAnIdWins) {
    SkinFileWriter(skin())
        .identification()
        .controlSection("CTL65541", {{"CTLX", 1}})
        .controlSection("CTL5", {{"CTLX", 2}})
        .controlSection("CTL05", {{"CTLX", 3}})
        .controlSection("CTL-1", {{"CTLX", 4}})
        .controlSection("CTL65535", {{"CTLX", 5}})
        .imageKey("IMG", "zero.png")
        .imageKey("IMG0", "other zero.png")
        .imageKey("IMG3", "three.png")
        .imageKey("IMG03", "other three.png")
        .imageKey("IMG65539", "wrapped three.png");
    const auto document = read();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->controls().size(), 2u);
    EXPECT_EQ(document->findControl(5)->record->ctlX, 1);
    EXPECT_EQ(document->findControl(5)->record->id, 5);
    EXPECT_EQ(document->findControl(65535)->record->ctlX, 4);
    ASSERT_EQ(document->images().size(), 2u);
    EXPECT_EQ(document->findImage(0)->fileName, "zero.png");
    EXPECT_EQ(document->findImage(3)->fileName, "three.png");
    EXPECT_EQ(document->findImage(3)->id, 3);
}

// Section names need the exact CTL prefix, and image keys count only when written as image keys
// with the exact IMG prefix; an IMG-looking key in another section is not an image.
TEST_F(SkinReader, OtherSectionsAndKeysAreIgnored) {
    SkinFileWriter(skin())
        .identification()
        .controlSection("ctl7", {{"CTLX", 1}})
        .controlSection("XCTL8", {{"CTLX", 1}})
        .text("OPTIONS", "IMG4", "not an image.png")
        .imageKey("img4", "lower case.png")
        .imageKey("PICTURE5", "no prefix.png")
        .image(6, "six.png");
    const auto document = read();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->controls().empty());
    ASSERT_EQ(document->images().size(), 1u);
    EXPECT_EQ(document->findImage(6)->fileName, "six.png");
}

// Out-of-range values and a second name for an id are read without the file being rewritten.
TEST_F(SkinReader, ReadingNeverChangesTheFile) {
    SkinFileWriter(skin())
        .identification()
        .control(testing::sampleControl(3))
        .control(4, {{"CTLX", -1}, {"IMGW", 65541}})
        .controlSection("CTL04", {{"CTLX", 9}})
        .image(1, "pictures\\one.png");
    const std::string before = platform::testing::readFile(skin());
    {
        const auto document = read();
        ASSERT_NE(document, nullptr);
    }
    EXPECT_EQ(platform::testing::readFile(skin()), before);
}

// Backslashes in the name become forward slashes. The runtime path is put in front as it is, with
// no separator added, so "/skins/blue" and "two.png" give "/skins/bluetwo.png".
TEST_F(SkinReader, PicturePathJoinsRuntimePathAndNameWithForwardSlashes) {
    SkinFileWriter(skin()).identification().image(1, "pictures\\one.png").image(2, "two.png");
    const auto document = read();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->picturePath(*document->findImage(2)), "two.png");
    document->setRuntimePath("/skins/blue/");
    EXPECT_EQ(document->picturePath(*document->findImage(1)), "/skins/blue/pictures/one.png");
    document->setRuntimePath("/skins/blue");
    EXPECT_EQ(document->picturePath(*document->findImage(2)), "/skins/bluetwo.png");
}

// A skin names pictures below the runtime path only: a name that could reach a file
// elsewhere is refused, whether it climbs out with ".." or starts from the root.
TEST_F(SkinReader, PicturePathRefusesNamesThatLeadOutOfTheFolder) {
    // Each case pairs a picture name with the path expected under "/skins/blue/"; nullopt marks a
    // refused name. ".." counts only as a whole component, so "a..b.png" is kept.
    const struct {
        const char* name;
        std::optional<std::string> path;
    } cases[] = {
        {"one.png", "/skins/blue/one.png"},
        {"./pictures/./one.png", "/skins/blue/pictures/one.png"},
        {"pictures/../one.png", "/skins/blue/one.png"},
        {"pictures\\..\\one.png", "/skins/blue/one.png"},
        {"a..b.png", "/skins/blue/a..b.png"},
        {"../one.png", std::nullopt},
        {"../../../outside.png", std::nullopt},
        {"pictures/../../one.png", std::nullopt},
        {"..\\one.png", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\etc\\passwd", std::nullopt},
    };
    {
        SkinFileWriter writer(skin());
        writer.identification();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The image id is the case's index, so findImage(i) below finds the same case.
            writer.image(int(i), cases[i].name);
        }
    }
    const auto document = read();
    ASSERT_NE(document, nullptr);
    document->setRuntimePath("/skins/blue/");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(document->picturePath(*document->findImage(unsigned(i))), cases[i].path);
    }
}

// Creating over an existing file replaces the identification values. It keeps the file's other
// sections, but the new document starts empty.
TEST_F(SkinReader, CreatingKeepsOldContentInTheFileButNotInTheDocument) {
    SkinFileWriter(skin())
        .text("SUMMARY", "fileflag", "old")
        .control(3, {{"CTLX", 1}})
        .image(1, "a.png");
    {
        const auto document = createSkinFile(skin().string(), 42);
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->controls().empty());
        EXPECT_TRUE(document->images().empty());
    }
    // "fileflag" keeps its place from the old file; the rest follow in writing order.
    std::vector<testing::StoredKey> summary = createdSummary("42");
    // The old file held only "fileflag", so it stays first and "summary" follows it.
    std::swap(summary[0], summary[1]);
    EXPECT_EQ(testing::readSection(skin(), "SUMMARY"), summary);
    EXPECT_EQ(testing::readSection(skin(), "CTL3").size(), 1u);
    EXPECT_EQ(testing::readSection(skin(), "IMAGE").size(), 1u);
}

// toolver is written as the number's decimal text, a minus sign included. SUMMARY is then the only
// section, and the new file reads back as a skin.
TEST_F(SkinReader, CreatingWritesTheIdentificationInOrder) {
    {
        const auto document = createSkinFile(skin().string(), -7);
        ASSERT_NE(document, nullptr);
    }
    EXPECT_EQ(testing::readSection(skin(), "SUMMARY"), createdSummary("-7"));
    EXPECT_EQ(testing::sectionNames(skin()), std::vector<std::string>{"SUMMARY"});
    EXPECT_NE(readSkinFile(skin().string()), nullptr);
}

} // namespace
} // namespace lum2wui
