// Entries that give their file's "size" and "sha256": the download must be that
// file before it replaces the old one, or the task stops. Lists without the keys
// download as they always did.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/lists/sha256.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/worker_fixture.h"
#include "update/engine/worker/update_worker.h"

namespace {

namespace fs = std::filesystem;
using namespace update;
using ::platform::testing::readFile;
using ::platform::testing::writeFile;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using update::worker_testing::UpdateWorkerTest;

std::string sha256Of(const std::string& bytes) {
    Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return toHex(hasher.finish());
}

TEST_F(UpdateWorkerTest, AnEntrysSizeAndDigestDecideWhetherItsFileIsInstalled) {
    const std::string fresh = "the game data of this update";
    const std::string old = "the game data of the last update";
    const std::string size = std::to_string(fresh.size());
    const std::string otherSize = std::to_string(fresh.size() + 1);
    const std::string digest = sha256Of(fresh);
    const std::string otherDigest = sha256Of(fresh + "!");
    writeFile(m_web / "game.dat", fresh);
    writeFile(m_web / "game.zip", fresh);
    const struct {
        const char* name;
        const char* file; // game.dat, or game.zip, whose row shows the download's progress
        std::string keys; // lines added to the downloading entry
        bool installs;
    } cases[] = {
        {"no keys", "game.dat", "", true},
        {"right size and digest", "game.dat", "size=" + size + "\r\nsha256=" + digest + "\r\n",
         true},
        {"right digest", "game.dat", "sha256=" + digest + "\r\n", true},
        {"right size", "game.dat", "size=" + size + "\r\n", true},
        {"right digest, on the row", "game.zip", "sha256=" + digest + "\r\n", true},
        {"wrong digest", "game.dat", "sha256=" + otherDigest + "\r\n", false},
        {"wrong digest, on the row", "game.zip", "sha256=" + otherDigest + "\r\n", false},
        {"wrong size", "game.dat", "size=" + otherSize + "\r\n", false},
        {"size of nothing", "game.dat", "size=0\r\n", false},
        {"right digest, wrong size", "game.dat",
         "size=" + otherSize + "\r\nsha256=" + digest + "\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        update::testing::RecordingPresenter presenter;
        writeFile(m_install / c.file, old);
        fs::remove_all(m_install / "after");
        // The keys belong to list0, the download; list1 makes the folder "after".
        publishList({std::string("2|") + url(std::string("/") + c.file) + "|" + c.file + "|",
                     "1|" + url("/index.ini") + "|after|CRE"});
        std::string list = readFile(m_web / "list.ini");
        list.insert(list.find("[list1]"), c.keys);
        writeFile(m_web / "list.ini", list);

        const int result = UpdateWorkerThread(m_record);

        EXPECT_EQ(download_testing::partFileOf(m_install, c.file), fs::path());
        if (c.installs) {
            EXPECT_EQ(result, 0);
            EXPECT_THAT(presenter.shown(), IsEmpty());
            EXPECT_EQ(readFile(m_install / c.file), fresh);
            EXPECT_TRUE(fs::is_directory(m_install / "after"));
        } else {
            // The download tells what was wrong ("...与更新列表不符..."), naming
            // the URL; the entries after it do not run.
            EXPECT_EQ(result, -1);
            ASSERT_EQ(presenter.shown().size(), 1u);
            EXPECT_EQ(presenter.shown()[0].caption, "错误");
            EXPECT_THAT(presenter.shown()[0].text, HasSubstr("与更新列表不符"));
            EXPECT_THAT(presenter.shown()[0].text, HasSubstr(url(std::string("/") + c.file)));
            EXPECT_EQ(readFile(m_install / c.file), old);
            EXPECT_FALSE(fs::exists(m_install / "after"));
        }
    }
}

} // namespace
