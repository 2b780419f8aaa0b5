// The document, control and image functions as a host calls them: through the
// shared library only.

#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "lum2wui/include/lum2wui.h"
#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"

namespace {

using lum2wui::testing::readSection;
using lum2wui::testing::sampleControl;
using lum2wui::testing::sectionNames;
using lum2wui::testing::SkinFileWriter;
using lum2wui::testing::StoredKey;
using platform::testing::readFile;
using platform::testing::ScratchDirectory;

// The keys wuiAddControl writes to a new section, in file order. An edit writes NEEDSETRGN after
// them.
const std::vector<std::string> kKeysOnAdd{
    "CTLTYPE",    "IMG",          "IMGX",         "IMGY",           "IMGW",
    "IMGH",       "CTLX",         "CTLY",         "CTLW",           "CTLH",
    "CTLALIGN",   "CTLVISIBLE",   "BNSTATECOUNT", "DBDEFAULTSTATE", "ADJUSTPOSITION",
    "ADJUSTSIZE", "WINSPLITTYPE", "WINSPLITX1",   "WINSPLITX2",     "WINSPLITY1",
    "WINSPLITY2"};

std::vector<std::string> keyNames(const std::vector<StoredKey>& keys) {
    std::vector<std::string> names;
    for (const StoredKey& key : keys) {
        names.push_back(key.name);
    }
    return names;
}

// Returns the first value stored under that name, or "(missing)", so an absent key fails the
// comparison visibly instead of matching an empty value.
std::string valueOf(const std::vector<StoredKey>& keys, const std::string& name) {
    for (const StoredKey& key : keys) {
        if (key.name == name) {
            return key.value;
        }
    }
    return "(missing)";
}

class DocumentExports : public ::testing::Test {
protected:
    // Closes every handle still remembered, so an assertion that stops a test early leaves no
    // document open for the next test.
    void TearDown() override {
        for (std::uint32_t handle : m_opened) {
            wuiClose(handle);
        }
    }

    std::filesystem::path path(const std::string& name = "a.skin") const {
        return m_scratch.path() / name;
    }

    // A skin file with controls 5 and 9 and images 1 and 2.
    std::filesystem::path writeSkin(const std::string& name = "a.skin") const {
        // Control 5 gets the full sampleControl record. Control 9 gets only CTLX 90.
        SkinFileWriter(path(name))
            .identification()
            .control(sampleControl(5))
            .control(9, {{"CTLX", 90}})
            .image(1, "one.png")
            .image(2, "two.png");
        return path(name);
    }

    // A skin file with sections "CTL5" and "CTL-1" (control 65535).
    std::filesystem::path writeFiveAndMinusOne() const {
        SkinFileWriter(path())
            .identification()
            .control(5, {{"CTLX", 1}})
            .controlSection("CTL-1", {{"CTLX", 2}});
        return path();
    }

    // Opens and remembers the handle, so the test closes it even when it fails early.
    std::uint32_t open(const std::filesystem::path& file) {
        const std::uint32_t handle = wuiOpen(file.c_str());
        m_opened.insert(handle);
        return handle;
    }

    // The tool version ends up in the SUMMARY section as toolver, as the create test checks with
    // 11.
    std::uint32_t create(const std::filesystem::path& file, int toolVersion = 3) {
        const std::uint32_t handle = wuiCreate(file.c_str(), toolVersion);
        m_opened.insert(handle);
        return handle;
    }

    void close(std::uint32_t handle) {
        wuiClose(handle);
        // Forgotten here, so TearDown does not close it a second time.
        m_opened.erase(handle);
    }

    ScratchDirectory m_scratch;
    std::set<std::uint32_t> m_opened;
};

// ---- wuiAddControl -------------------------------------------------------------------

TEST_F(DocumentExports, AddControlRefusesInTheOrderOfItsChecks) {
    const std::uint32_t handle = open(writeSkin());
    ASSERT_NE(handle, 0u);
    auto record = std::make_unique<_struct_ctl>(sampleControl(5)); // id 5 is taken
    auto fresh = std::make_unique<_struct_ctl>(sampleControl(6));
    struct Case {
        const char* label;
        std::uint32_t handle;
        _struct_ctl* record;
        int result;
    };
    // A null record gives 2 whatever the handle. Handle 0 with a valid record also gives 2. An
    // unknown handle gives 1 even with a taken id, and a taken id in a known document gives 4. So
    // the record is checked first, then the handle, then the id.
    const Case cases[] = {
        {"null record and handle 0", 0, nullptr, 2},
        {"null record", handle, nullptr, 2},
        {"handle 0", 0, fresh.get(), 2},
        {"unknown handle", handle + 1000, record.get(), 1},
        {"id already filed", handle, record.get(), 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wuiAddControl(c.handle, c.record), c.result) << c.label;
    }
    // None of the refused calls filed anything: 6 is still absent, and 5 is still the loaded
    // record, not the host's copy.
    EXPECT_EQ(wuiGetControlById(handle, 6), nullptr);
    EXPECT_NE(wuiGetControlById(handle, 5), record.get());
    close(handle);
    // Closing writes the document, and no CTL6 section appears.
    EXPECT_EQ(keyNames(readSection(path(), "CTL6")), std::vector<std::string>{});
    // The records stayed ours: unique_ptr frees them, and a double free would show.
}

TEST_F(DocumentExports, AddedControlIsTheHostsRecordAndItsSectionLacksTheRegionFlag) {
    const std::uint32_t handle = open(writeSkin());
    // Not freed here: once added, the record belongs to the document, and the lookup hands back
    // this very pointer.
    auto* record = new _struct_ctl(sampleControl(7));
    record->ctlX = 65535;
    ASSERT_EQ(wuiAddControl(handle, record), 0);
    EXPECT_EQ(wuiGetControlById(handle, 7), record);
    // Lookup wraps the id to its low 16 bits, so 65536 + 7 finds control 7.
    EXPECT_EQ(wuiGetControlById(handle, 65536 + 7), record);
    close(handle);

    const std::vector<StoredKey> section = readSection(path(), "CTL7");
    EXPECT_EQ(keyNames(section), kKeysOnAdd);
    // The wide CTLX field keeps 65535 and writes it as is. The other values come from
    // sampleControl.
    EXPECT_EQ(valueOf(section, "CTLX"), "65535");
    EXPECT_EQ(valueOf(section, "IMGW"), "40");
    EXPECT_EQ(valueOf(section, "WINSPLITY2"), "8");
    EXPECT_EQ(valueOf(section, "CTLALIGN"), "7");

    // needSetRgn was 1 in memory, but only an edit writes it.
    const std::uint32_t again = open(path());
    // The reopened record reads needSetRgn as 0, because the added section had no NEEDSETRGN key.
    ASSERT_NE(wuiGetControlById(again, 7), nullptr);
    EXPECT_EQ(wuiGetControlById(again, 7)->needSetRgn, 0);
    EXPECT_EQ(wuiGetControlById(again, 7)->ctlX, 65535);
}

// Regression: a record filed twice was freed twice when its documents closed.
TEST_F(DocumentExports, AddControlRefusesARecordAlreadyFiled) {
    // Two files with the same content, so two separate documents with separate handles.
    writeSkin("a.skin");
    writeSkin("b.skin");
    const std::uint32_t first = open(path("a.skin"));
    const std::uint32_t second = open(path("b.skin"));
    ASSERT_NE(first, second);
    auto* record = new _struct_ctl(sampleControl(7));
    ASSERT_EQ(wuiAddControl(first, record), 0);
    // Result 5 refuses a record already filed in any document, including the same document under
    // another id.
    EXPECT_EQ(wuiAddControl(second, record), 5);
    record->id = 8; // same record under a new id, in the same document
    EXPECT_EQ(wuiAddControl(first, record), 5);
    _struct_ctl* loaded = wuiGetControlById(first, 5);
    EXPECT_EQ(wuiAddControl(second, loaded), 4); // the id check comes first
    loaded->id = 6;
    // Once the id no longer collides, the loaded record is still refused as already filed.
    EXPECT_EQ(wuiAddControl(second, loaded), 5);
    EXPECT_EQ(wuiGetControlById(second, 7), nullptr);
    EXPECT_EQ(wuiGetControlById(second, 6), nullptr);
    close(second);
    close(first);
    // Nothing was filed in b.skin, so its close writes no CTL7.
    EXPECT_TRUE(readSection(path("b.skin"), "CTL7").empty());
}

// ---- wuiEditControlProperty ----------------------------------------------------------

TEST_F(DocumentExports, EditRewritesTheSectionWithAllKeysAndClearsRuntimeFlags) {
    const std::uint32_t handle = open(writeSkin());
    _struct_ctl* record = wuiGetControlById(handle, 5);
    ASSERT_NE(record, nullptr);
    // Sets the runtime flags that the edit must clear.
    record->sized = 1;
    record->rgnApplied = 1;
    record->imgW = 77;
    // The previous id equals the current one, so section CTL5 is rewritten in place.
    EXPECT_EQ(wuiEditControlProperty(handle, record, 5), 0);
    EXPECT_EQ(record->sized, 0);
    EXPECT_EQ(record->rgnApplied, 0);
    close(handle);
    std::vector<std::string> all = kKeysOnAdd;
    all.push_back("NEEDSETRGN");
    const std::vector<StoredKey> section = readSection(path(), "CTL5");
    EXPECT_EQ(keyNames(section), all);
    EXPECT_EQ(valueOf(section, "IMGW"), "77");
    // The in-memory needSetRgn of 1 is written, unlike on add.
    EXPECT_EQ(valueOf(section, "NEEDSETRGN"), "1");
}

TEST_F(DocumentExports, EditUnderANewIdMovesTheSectionButNotTheRegistryEntry) {
    const std::uint32_t handle = open(writeSkin());
    _struct_ctl* record = wuiGetControlById(handle, 9);
    ASSERT_NE(record, nullptr);
    // The id changes in the record itself, and the edit is told the previous id was 9.
    record->id = 12;
    EXPECT_EQ(wuiEditControlProperty(handle, record, 9), 0);
    // The registry still files the record under 9, while removal goes by the record's own id, so
    // neither 9 nor 12 removes it.
    EXPECT_EQ(wuiGetControlById(handle, 9), record);
    EXPECT_EQ(wuiGetControlById(handle, 12), nullptr);
    EXPECT_FALSE(wuiRemoveControl(handle, 9));  // the record's id is 12 now
    EXPECT_FALSE(wuiRemoveControl(handle, 12)); // nothing filed under 12
    close(handle);
    // On close the section has moved from CTL9 to CTL12 and kept CTLX.
    EXPECT_TRUE(readSection(path(), "CTL9").empty());
    EXPECT_EQ(valueOf(readSection(path(), "CTL12"), "CTLX"), "90");

    const std::uint32_t again = open(path());
    // Reopening files the control under 12, the id its section now carries.
    EXPECT_EQ(wuiGetControlById(again, 9), nullptr);
    ASSERT_NE(wuiGetControlById(again, 12), nullptr);
    EXPECT_EQ(wuiGetControlById(again, 12)->ctlX, 90);
}

TEST_F(DocumentExports, EditResults) {
    const std::uint32_t handle = open(writeSkin());
    _struct_ctl* record = wuiGetControlById(handle, 5);
    // A null record gives 3 even with handle 0. A valid record with handle 0 or an unknown handle
    // gives 1.
    EXPECT_EQ(wuiEditControlProperty(handle, nullptr, 5), 3);
    EXPECT_EQ(wuiEditControlProperty(0, nullptr, 5), 3); // the record is checked first
    EXPECT_EQ(wuiEditControlProperty(0, record, 5), 1);
    EXPECT_EQ(wuiEditControlProperty(handle + 1000, record, 5), 1);
    // Without a previous id the old section stays and is written over.
    record->imgH = 3;
    EXPECT_EQ(wuiEditControlProperty(handle, record, 0), 0);
    // A previous id of -1 names section "CTL-1".
    EXPECT_EQ(wuiEditControlProperty(handle, record, -1), 0);
    close(handle);
    // The IMGH change was written to CTL5 by both edits.
    EXPECT_EQ(valueOf(readSection(path(), "CTL5"), "IMGH"), "3");
}

TEST_F(DocumentExports, NegativePreviousIdErasesItsOwnSection) {
    const std::uint32_t handle = open(writeFiveAndMinusOne());
    // Editing control 5 with previous id -1 erases section CTL-1 and rewrites CTL5.
    ASSERT_EQ(wuiEditControlProperty(handle, wuiGetControlById(handle, 5), -1), 0);
    close(handle);
    // After close only SUMMARY and CTL5 remain: the control that CTL-1 was read into is not
    // written back.
    EXPECT_EQ(sectionNames(path()), (std::vector<std::string>{"SUMMARY", "CTL5"}));
}

// ---- wuiRemoveControl, wuiEraseControl, wuiSetVisiable --------------------------------

TEST_F(DocumentExports, RemoveControlNeedsTheExactId) {
    const std::uint32_t handle = open(writeSkin());
    // Unlike lookup, removal does not wrap 65536 + 5 to 5, and control 5 stays.
    EXPECT_FALSE(wuiRemoveControl(handle, 65536 + 5));
    EXPECT_NE(wuiGetControlById(handle, 5), nullptr);
    EXPECT_FALSE(wuiRemoveControl(handle, 6));
    EXPECT_FALSE(wuiRemoveControl(0, 5));
    EXPECT_FALSE(wuiRemoveControl(handle + 1000, 5));
    EXPECT_TRUE(wuiRemoveControl(handle, 5));
    EXPECT_EQ(wuiGetControlById(handle, 5), nullptr);
    EXPECT_FALSE(wuiRemoveControl(handle, 5));
    close(handle);
    // The removed control's section is gone from the file, while CTL9 and IMAGE remain.
    EXPECT_EQ(sectionNames(path()), (std::vector<std::string>{"SUMMARY", "CTL9", "IMAGE"}));
}

TEST_F(DocumentExports, EraseControlLeavesTheRecordInMemory) {
    const std::uint32_t handle = open(writeFiveAndMinusOne());
    // Erasing drops only the section. The record stays findable.
    wuiEraseControl(handle, 5);
    EXPECT_NE(wuiGetControlById(handle, 5), nullptr);
    wuiEraseControl(handle, 0xFFFFFFFFu); // the full number: section "CTL-1"
    EXPECT_NE(wuiGetControlById(handle, 65535), nullptr);
    // Handle 0 is ignored.
    wuiEraseControl(0, 9);
    close(handle);
    // Both control sections are gone after close, though their records were still in memory.
    EXPECT_EQ(sectionNames(path()), std::vector<std::string>{"SUMMARY"});
}

TEST_F(DocumentExports, SetVisiableChangesOnlyTheRecord) {
    const std::filesystem::path file = writeSkin();
    // A byte copy of the file, to show at the end that nothing was written.
    const std::string before = readFile(file);
    const std::uint32_t handle = open(file);
    _struct_ctl* record = wuiGetControlById(handle, 5);
    // Pairs of the value passed and the value stored: any nonzero value becomes 1.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-5, 1}, {0, 0}, {256, 1}};
    for (const auto& [visible, stored] : cases) {
        // The id wraps, so 65536 + 5 reaches control 5.
        wuiSetVisiable(handle, 65536 + 5, visible);
        EXPECT_EQ(record->visible, stored) << visible;
    }
    // An unknown id or handle changes nothing, so visible keeps the 1 from the last case.
    wuiSetVisiable(handle, 6, 0);
    wuiSetVisiable(handle + 1000, 5, 0);
    EXPECT_EQ(record->visible, 1);
    close(handle);
    // The file is byte for byte as before: visibility is not saved.
    EXPECT_EQ(readFile(file), before);
}

// ---- Images --------------------------------------------------------------------------

TEST_F(DocumentExports, SetImageFilesAndRenames) {
    const std::uint32_t handle = open(writeSkin());
    EXPECT_TRUE(wuiSetImage(handle, 4, "four.png"));
    EXPECT_EQ(wuiGetImageByID(handle, 4), "four.png");
    EXPECT_TRUE(wuiSetImage(handle, 1, "erase")); // only "ERASE" itself erases
    EXPECT_EQ(wuiGetImageByID(handle, 1), "erase");
    EXPECT_TRUE(wuiSetImage(handle, 5, "图片\\按钮.png")); // UTF-8, as written on Windows
    EXPECT_EQ(wuiGetImageByID(handle, 5), "图片\\按钮.png");
    // In memory the entry for 2 now reads wrapped.png, yet the file keeps IMG2 as two.png and gets
    // a separate key IMG65538.
    EXPECT_TRUE(wuiSetImage(handle, 65536 + 2, "wrapped.png"));
    EXPECT_EQ(wuiGetImageByID(handle, 2), "wrapped.png");
    EXPECT_FALSE(wuiSetImage(0, 4, "x.png"));
    EXPECT_FALSE(wuiSetImage(handle + 1000, 4, "x.png"));
    close(handle);
    const std::vector<StoredKey> images{{"IMG1", "erase"},
                                        {"IMG2", "two.png"},
                                        {"IMG4", "four.png"},
                                        {"IMG5", "图片\\按钮.png"},
                                        {"IMG65538", "wrapped.png"}};
    EXPECT_EQ(readSection(path(), "IMAGE"), images);
}

TEST_F(DocumentExports, EraseRemovesOnlyAnEntryOfExactlyThatId) {
    const std::uint32_t handle = open(writeSkin());
    EXPECT_TRUE(wuiSetImage(handle, 65536 + 1, "ERASE")); // key IMG65537 only
    // Entry 1 is untouched, because erase went only to key IMG65537.
    EXPECT_EQ(wuiGetImageByID(handle, 1), "one.png");
    EXPECT_TRUE(wuiSetImage(handle, 2, "ERASE"));
    // An erased entry reads back as the empty string.
    EXPECT_EQ(wuiGetImageByID(handle, 2), "");
    EXPECT_TRUE(wuiSetImage(handle, 30, "ERASE")); // no entry: the key still goes
    close(handle);
    // Only IMG1 is left in the file.
    EXPECT_EQ(readSection(path(), "IMAGE"), (std::vector<StoredKey>{{"IMG1", "one.png"}}));
}

TEST_F(DocumentExports, GetImageByIdFindsNothingWithoutDocumentOrEntry) {
    const std::uint32_t handle = open(writeSkin());
    // Image lookup wraps 65536 + 1 to 1. A missing entry, handle 0 or an unknown handle give the
    // empty string.
    EXPECT_EQ(wuiGetImageByID(handle, 65536 + 1), "one.png");
    EXPECT_EQ(wuiGetImageByID(handle, 3), "");
    EXPECT_EQ(wuiGetImageByID(0, 1), "");
    EXPECT_EQ(wuiGetImageByID(handle + 1000, 1), "");
}

// ---- Documents -----------------------------------------------------------------------

TEST_F(DocumentExports, SameFileGivesTheSameHandle) {
    std::filesystem::create_directory(path("a"));
    writeSkin("a/x.skin");
    writeSkin("a/X.skin");
    std::filesystem::create_symlink(path("a/x.skin"), path("link.skin"));
    const std::uint32_t handle = open(path("a/x.skin"));
    ASSERT_NE(handle, 0u);
    // Another spelling of the path, or a symlink to the file, finds the open document instead of
    // opening a second one.
    EXPECT_EQ(wuiOpen(path("a/../a/x.skin").c_str()), handle);
    EXPECT_EQ(wuiOpen((m_scratch.path().string() + "/./a//x.skin").c_str()), handle);
    EXPECT_EQ(wuiOpen(path("link.skin").c_str()), handle);
    // Another letter case is another file on Linux.
    const std::uint32_t other = open(path("a/X.skin"));
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, handle);
}

TEST_F(DocumentExports, OneCloseEndsTheDocumentForEveryHolder) {
    const std::uint32_t handle = open(writeSkin());
    // A second open of the same file returns the same handle, so both holders share one document.
    ASSERT_EQ(wuiOpen(path().c_str()), handle);
    close(handle);
    EXPECT_EQ(wuiGetControlById(handle, 5), nullptr);
    EXPECT_EQ(wuiGetImageByID(handle, 1), "");
    EXPECT_FALSE(wuiSetImage(handle, 1, "x.png"));
    EXPECT_FALSE(wuiRemoveControl(handle, 5));
    // The lookup returns null after close, so the edit sees a null record and returns 3.
    EXPECT_EQ(wuiEditControlProperty(handle, wuiGetControlById(handle, 5), 0), 3);
    auto record = std::make_unique<_struct_ctl>(sampleControl(6));
    // Refused with 1, so the record stays with the test and unique_ptr frees it.
    EXPECT_EQ(wuiAddControl(handle, record.get()), 1);
    EXPECT_EQ(wuiFindFirstControlPosition(handle), nullptr);
    EXPECT_EQ(wuiFindFirstImagePosition(handle), nullptr);
    wuiClose(handle); // a second close finds nothing
    // The second close did not rewrite or empty the file: both images are still there.
    EXPECT_EQ(readSection(path(), "IMAGE").size(), 2u);
}

TEST_F(DocumentExports, HandlesAreNeverHandedOutAgain) {
    const std::filesystem::path file = writeSkin();
    std::set<std::uint32_t> seen;
    for (int round = 0; round < 5; ++round) {
        // Each open after the previous close gets a handle not seen before.
        const std::uint32_t handle = wuiOpen(file.c_str());
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(seen.insert(handle).second) << handle;
        wuiClose(handle);
    }
    // Create takes its handle from the same sequence.
    const std::uint32_t created = create(path("new.skin"));
    EXPECT_TRUE(seen.insert(created).second);
}

TEST_F(DocumentExports, FailedOpenFilesNothingAndChangesNothing) {
    // A file with a different identification, which wuiOpen must refuse.
    SkinFileWriter(path("wrong.skin")).identification("kiv2dwuiengine").control(5, {{"CTLX", 1}});
    const std::string before = readFile(path("wrong.skin"));
    const std::uint32_t good = open(writeSkin());
    ASSERT_NE(good, 0u);
    EXPECT_EQ(wuiOpen(path("wrong.skin").c_str()), 0u);
    EXPECT_EQ(wuiOpen(path("missing.skin").c_str()), 0u);
    EXPECT_EQ(wuiOpen(m_scratch.path().c_str()), 0u); // a folder
    EXPECT_EQ(wuiOpen(""), 0u);
    EXPECT_EQ(wuiOpen(nullptr), 0u);
    // A failed open neither writes the file it refused nor creates a missing one.
    EXPECT_EQ(readFile(path("wrong.skin")), before);
    EXPECT_FALSE(std::filesystem::exists(path("missing.skin")));
    // Handles count up from the last one filed: no failed open took one.
    const std::uint32_t next = create(path("b.skin"));
    EXPECT_EQ(next, good + 1);
}

TEST_F(DocumentExports, CreateStartsEmptyOverExistingContent) {
    const std::filesystem::path file = writeSkin();
    const std::uint32_t opened = open(file);
    // Creating over a file that is already open gives a new, empty document.
    const std::uint32_t created = create(file, 11);
    ASSERT_NE(created, 0u);
    EXPECT_NE(created, opened); // creating does not look for an open document
    EXPECT_EQ(wuiGetControlById(created, 5), nullptr);
    EXPECT_EQ(wuiGetImageByID(created, 1), "");
    EXPECT_EQ(wuiFindFirstControlPosition(created), nullptr);
    close(created);
    close(opened);
    // After both closes the file holds the opened document's sections but the created document's
    // toolver of 11.
    EXPECT_EQ(sectionNames(file), (std::vector<std::string>{"SUMMARY", "CTL5", "CTL9", "IMAGE"}));
    EXPECT_EQ(valueOf(readSection(file, "SUMMARY"), "toolver"), "11");
}

TEST_F(DocumentExports, CreatedDocumentIsFoundByItsPathBeforeItsFileExists) {
    std::filesystem::create_directory(path("a"));
    const std::uint32_t created = create(path("a/new.skin"));
    ASSERT_NE(created, 0u);
    // Found by its normalized path although no file exists yet. A different letter case finds
    // nothing and opens nothing.
    EXPECT_EQ(wuiOpen(path("a/../a/new.skin").c_str()), created);
    EXPECT_EQ(wuiOpen(path("a/NEW.skin").c_str()), 0u);
    auto* record = new _struct_ctl(sampleControl(3));
    // Added controls and images are written when the created document closes, then read back on
    // reopen.
    ASSERT_EQ(wuiAddControl(created, record), 0);
    ASSERT_TRUE(wuiSetImage(created, 1, "one.png"));
    close(created);

    const std::uint32_t reopened = open(path("a/new.skin"));
    ASSERT_NE(reopened, 0u);
    ASSERT_NE(wuiGetControlById(reopened, 3), nullptr);
    EXPECT_EQ(wuiGetControlById(reopened, 3)->imgW, 40);
    EXPECT_EQ(wuiGetImageByID(reopened, 1), "one.png");
}

// A skin that could never be written gets no handle: its adds, edits and close would
// silently write nothing.
TEST_F(DocumentExports, CreateFailsWhereNoStoreCanBe) {
    // A plain file named "file", so "file/new.skin" has a parent that is not a folder.
    platform::testing::writeFile(path("file"), "x");
    const std::string folder = m_scratch.path().string();
    const struct {
        const char* label;
        const char* path;
    } cases[] = {
        {"a folder", folder.c_str()},
        {"the empty path", ""},
        {"no path", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(wuiCreate(c.path, 1), 0u);
    }
    for (const char* name : {"no/such/folder/new.skin", "file/new.skin"}) {
        SCOPED_TRACE(name);
        // Each such create gives handle 0 and leaves no file behind.
        EXPECT_EQ(wuiCreate(path(name).c_str(), 1), 0u);
        EXPECT_FALSE(std::filesystem::exists(path(name)));
    }
}

// ---- Enumeration ---------------------------------------------------------------------

TEST_F(DocumentExports, EnumeratesControlsAndImagesInAscendingIds) {
    // Sections are written out of id order, and control 300 has no keys at all.
    SkinFileWriter(path())
        .identification()
        .control(300, {})
        .control(7, {{"CTLX", 1}})
        .control(65535, {{"CTLX", 1}})
        .control(0, {{"CTLX", 1}})
        .image(9, "nine.png")
        .image(0, "zero.png");
    const std::uint32_t handle = open(path());
    std::vector<int> ids;
    // wuiFindNextControl advances the position through its reference and sets it to null after the
    // last record, which ends the loop.
    for (WuiPosition position = wuiFindFirstControlPosition(handle); position != nullptr;) {
        _struct_ctl* record = wuiFindNextControl(handle, position);
        ASSERT_NE(record, nullptr);
        // Each enumerated record is the same pointer the lookup by its id gives.
        EXPECT_EQ(record, wuiGetControlById(handle, record->id));
        ids.push_back(record->id);
    }
    // Ascending order. The section with no keys, the one for 300, yields no control.
    EXPECT_EQ(ids, (std::vector<int>{0, 7, 65535}));

    std::vector<std::pair<int, std::string>> images;
    for (WuiPosition position = wuiFindFirstImagePosition(handle); position != nullptr;) {
        int id = -1;
        std::string name;
        // id and name come back through reference parameters.
        wuiFindNextImageID(handle, position, id, name);
        images.emplace_back(id, name);
    }
    EXPECT_EQ(images, (std::vector<std::pair<int, std::string>>{{0, "zero.png"}, {9, "nine.png"}}));
}

TEST_F(DocumentExports, EnumerationGoesOnAfterChangesBetweenCalls) {
    const std::uint32_t handle = open(writeSkin()); // controls 5 and 9, images 1 and 2
    WuiPosition position = wuiFindFirstControlPosition(handle);
    // The position now lies past 5.
    ASSERT_EQ(wuiFindNextControl(handle, position)->id, 5);
    ASSERT_TRUE(wuiRemoveControl(handle, 5));
    ASSERT_TRUE(wuiRemoveControl(handle, 9));
    ASSERT_EQ(wuiAddControl(handle, new _struct_ctl(sampleControl(8))), 0);
    ASSERT_EQ(wuiAddControl(handle, new _struct_ctl(sampleControl(2))), 0);
    ASSERT_NE(position, nullptr);
    // The walk goes on from after 5: 2 lies before the position and is skipped, 8 is next and
    // last, so the position becomes null.
    _struct_ctl* next = wuiFindNextControl(handle, position);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id, 8);
    EXPECT_EQ(position, nullptr);

    WuiPosition images = wuiFindFirstImagePosition(handle);
    int id = -1;
    std::string name;
    wuiFindNextImageID(handle, images, id, name);
    EXPECT_EQ(id, 1);
    // Image 2 is erased after the walk has passed 1, so nothing is left to report.
    ASSERT_TRUE(wuiSetImage(handle, 2, "ERASE"));
    ASSERT_NE(images, nullptr);
    id = -1;
    name = "untouched";
    wuiFindNextImageID(handle, images, id, name); // nothing left: outputs stay
    EXPECT_EQ(id, -1);
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(images, nullptr);
}

TEST_F(DocumentExports, EnumerationOfNothingReportsNothing) {
    const std::uint32_t empty = create(path("empty.skin"));
    EXPECT_EQ(wuiFindFirstControlPosition(empty), nullptr);
    EXPECT_EQ(wuiFindFirstImagePosition(empty), nullptr);
    EXPECT_EQ(wuiFindFirstControlPosition(0), nullptr);

    const std::uint32_t handle = open(writeSkin());
    WuiPosition position = wuiFindFirstControlPosition(handle);
    ASSERT_NE(position, nullptr);
    // A position from another document finds nothing in the empty one and is set to null.
    EXPECT_EQ(wuiFindNextControl(empty, position), nullptr);
    EXPECT_EQ(position, nullptr);
    WuiPosition none = nullptr;
    // A null position gives no record.
    EXPECT_EQ(wuiFindNextControl(handle, none), nullptr);
    int id = -1;
    std::string name = "untouched";
    wuiFindNextImageID(0, none, id, name);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(name, "untouched");
}

} // namespace
