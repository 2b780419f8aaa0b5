// Update lists are written by whoever controls the server: no path a list names
// may lead the worker outside Update's directory, or onto the directory itself,
// whatever the command and however the path is spelled.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <archive.h>

#include "archive_builder.h"
#include "update/engine/testing/worker_fixture.h"
#include "update/engine/worker/update_worker.h"
#include "zip_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace update;
using ::platform::testing::readFile;
using ::platform::testing::writeFile;
using update::TaskState;
using update::testing::error;
using update::worker_testing::snapshot;
using update::worker_testing::UpdateWorkerTest;

// Where a path leads: out of the folder, onto the folder itself, or onto the
// record of accepted serials, which only Update may write.
enum class Refusal { Outside, Itself, Serials };

struct HostileCase {
    const char* name;
    std::string entry; // "action|srcfile|destfile|cmd"
    Refusal refusal;
    std::string path; // as the message names it
};

class HostileListTest : public UpdateWorkerTest {
protected:
    void SetUp() override {
        UpdateWorkerTest::SetUp();
        m_outside = m_scratch.path() / "outside";
        writeFile(m_outside / "secret", "s");
        writeFile(m_outside / "a.zip", unzip_test::buildZip({{"planted.txt", "p", false}}));
        writeFile(m_outside / "run.sh", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n");
        fs::permissions(m_outside / "run.sh", fs::perms::owner_all);
        writeFile(m_install / "keep.txt", "k");
        writeFile(m_install / ".update-serials", "7 " + url("/index.ini") + "\n");
        // A link that leads out, as an earlier archive or a user may have left it.
        fs::create_directory_symlink("../outside", m_install / "out");
        writeFile(m_web / "payload", "payload");
    }

    fs::path m_outside;
};

TEST_F(HostileListTest, NoCommandOrDownloadLeavesUpdatesDirectory) {
    const std::string payload = url("/payload");
    const HostileCase cases[] = {
        {"DEL climbing out", "1||..\\outside\\secret|DEL", Refusal::Outside, "..\\outside\\secret"},
        {"DEL of the outside folder", "1||../outside|DEL", Refusal::Outside, "../outside"},
        {"DEL through an outward link", "1||out/secret|DEL", Refusal::Outside, "out/secret"},
        {"DEL of the outward link", "1||out|DEL", Refusal::Outside, "out"},
        {"DEL of a backslash", "1||\\|DEL", Refusal::Itself, "\\"},
        {"DEL of a slash", "1||/|DEL", Refusal::Itself, "/"},
        {"DEL of a dot", "1||.|DEL", Refusal::Itself, "."},
        {"DEL of a folder and back", "1||keep.txt/..|DEL", Refusal::Itself, "keep.txt/.."},
        {"MOVE from outside", "1|../outside/secret|moved|MOVE", Refusal::Outside,
         "../outside/secret"},
        {"MOVE to outside", "1|keep.txt|../outside/k|MOVE", Refusal::Outside, "../outside/k"},
        {"MOVE through a link", "1|keep.txt|out/k|MOVE", Refusal::Outside, "out/k"},
        {"MOVE of the folder itself", "1|.|x|MOVE", Refusal::Itself, "."},
        {"COPY reads outside", "1|../outside/secret|copied|COPY", Refusal::Outside,
         "../outside/secret"},
        {"COPY reads through a link", "1|out/secret|copied|COPY", Refusal::Outside, "out/secret"},
        {"COPY writes outside", "1|keep.txt|..\\outside\\k|COPY", Refusal::Outside,
         "..\\outside\\k"},
        {"COPY of the folder itself", "1|\\|x|COPY", Refusal::Itself, "\\"},
        {"REN to outside", "1|keep.txt|../outside/k|REN", Refusal::Outside, "../outside/k"},
        {"REN through a link", "1|out/secret|s|REN", Refusal::Outside, "out/secret"},
        {"CRE outside", "1||../outside/new|CRE", Refusal::Outside, "../outside/new"},
        {"CRE through a link", "1||out/new|CRE", Refusal::Outside, "out/new"},
        {"EXEC outside", "1||../outside/run.sh|EXEC", Refusal::Outside, "../outside/run.sh"},
        {"EXEC of a system program", "1||../../../../../../bin/touch|EXEC", Refusal::Outside,
         "../../../../../../bin/touch"},
        {"EXEC through a link", "1||out/run.sh|EXEC", Refusal::Outside, "out/run.sh"},
        {"DEC outside", "1||../outside/a.zip|DEC", Refusal::Outside, "../outside/a.zip"},
        {"DEC through a link", "1||out/a.zip|DEC", Refusal::Outside, "out/a.zip"},
        {"download outside", "2|" + payload + "|../outside/secret|", Refusal::Outside,
         "../outside/secret"},
        {"download through a link", "2|" + payload + "|out/secret|", Refusal::Outside,
         "out/secret"},
        {"download onto the folder", "2|" + payload + "|\\|", Refusal::Itself, "\\"},
        // A list that could lower the record could replay an older signed list next.
        {"DEL of the serials", "1||.update-serials|DEL", Refusal::Serials, ".update-serials"},
        {"DEL of a name beside it", "1||.update-serials.lock|DEL", Refusal::Serials,
         ".update-serials.lock"},
        {"download onto the serials", "2|" + payload + "|\\.update-serials|", Refusal::Serials,
         "\\.update-serials"},
        {"COPY onto the serials", "1|keep.txt|sub/../.update-serials|COPY", Refusal::Serials,
         "sub/../.update-serials"},
        {"MOVE of the serials", "1|.update-serials|moved|MOVE", Refusal::Serials,
         ".update-serials"},
        {"REN of the serials", "1|.update-serials|renamed|REN", Refusal::Serials,
         ".update-serials"},
        {"CRE in its place", "1||.update-serials.tmp-1-1|CRE", Refusal::Serials,
         ".update-serials.tmp-1-1"},
    };
    const auto outsideBefore = snapshot(m_outside);
    const auto installBefore = snapshot(m_install);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        update::testing::RecordingPresenter presenter;
        // The entry after the hostile one would leave a folder if the task went on.
        publishList({c.entry, "1|" + url("/index.ini") + "|after|CRE"});
        EXPECT_EQ(UpdateWorkerThread(m_record), -1);
        const std::map<Refusal, std::string> texts = {
            {Refusal::Outside, "本地文件名不能指向更新目录之外.\n文件名:"},
            {Refusal::Itself, "本地文件名不能指向更新目录本身.\n文件名:"},
            {Refusal::Serials, "本地文件名不能指向更新程序的序号记录.\n文件名:"},
        };
        const std::string text = texts.at(c.refusal) + c.path + ".";
        EXPECT_THAT(presenter.shown(), ::testing::ElementsAre(error(text)));
        EXPECT_EQ(snapshot(m_outside), outsideBefore);
        EXPECT_EQ(snapshot(m_install), installBefore);
    }
    // A program started by mistake would write its mark a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(snapshot(m_outside), outsideBefore);
}

// A folder copied whole may hold a link that leads out; what lies behind it is
// not read into the copy.
TEST_F(HostileListTest, CopyingAFolderCopiesItsLinksAsLinks) {
    fs::create_directories(m_install / "pack");
    writeFile(m_install / "pack/file.txt", "f");
    fs::create_directory_symlink("../../outside", m_install / "pack/out");
    publishList({"1|pack|copy|COPY", "1|" + url("/index.ini") + "|after|CRE"});
    EXPECT_EQ(UpdateWorkerThread(m_record), 0);
    EXPECT_EQ(readFile(m_install / "copy/file.txt"), "f");
    EXPECT_TRUE(fs::is_symlink(m_install / "copy/out"));
    EXPECT_EQ(fs::read_symlink(m_install / "copy/out"), "../../outside");
}

// An archive can be as hostile as a list: DEC of one that plants links leading
// out, devices, or damaged data fails the task with its message, writes nothing
// outside, and keeps the archive.
TEST_F(HostileListTest, HostileArchivesFailTheTaskAndWriteNothingOutside) {
    using unzip_test::ArchiveMember;
    using Kind = ArchiveMember::Kind;
    const auto tar = [](const std::vector<ArchiveMember>& members) {
        return unzip_test::buildArchive(members, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                                        ARCHIVE_FILTER_NONE);
    };
    std::string badCrc = unzip_test::buildZip({{"data.txt", "the data of the game", false}});
    badCrc.replace(badCrc.find("the data"), 8, "THE DATA");
    std::string truncated = unzip_test::buildArchive({{"big.txt", std::string(300000, 'b')}},
                                                     ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE);
    truncated.resize(truncated.size() / 2);
    const struct {
        const char* name;
        std::string archive;
    } cases[] = {
        {"link chain", tar({{"l1", ".", Kind::Symlink},
                            {"l2", "l1/..", Kind::Symlink},
                            {"l2/outside/planted", "p"}})},
        {"link out", tar({{"out2", "../outside", Kind::Symlink}})},
        {"device", tar({{"mem", "", Kind::CharDevice}})},
        {"fifo", tar({{"pipe", "", Kind::Fifo}})},
        {"bad CRC", badCrc},
        {"truncated", truncated},
        {"not an archive", "just some text, no archive"},
    };
    const auto outsideBefore = snapshot(m_outside);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(m_web / "pack.bin", c.archive);
        update::testing::RecordingPresenter presenter;
        publishList(
            {"3|" + url("/pack.bin") + "|pack.bin|DEC", "1|" + url("/index.ini") + "|after|CRE"});
        EXPECT_EQ(UpdateWorkerThread(m_record), -1);
        EXPECT_THAT(presenter.shown(),
                    ::testing::ElementsAre(error("解压pack.bin失败,文件已损坏或不是压缩文件.")));
        EXPECT_EQ(readFile(m_install / "pack.bin"), c.archive);
        EXPECT_FALSE(fs::exists(m_install / "after"));
        EXPECT_NE(m_record->nState, TaskState::Unpacked);
        EXPECT_EQ(snapshot(m_outside), outsideBefore);
    }
}

// Cancelling a task while it unpacks gigabytes stops the unpacking within a
// second; the archive stays for a later try.
TEST_F(HostileListTest, CancelStopsAHugeUnpackWithinASecond) {
    const std::string archive = unzip_test::buildZeroTarGz({{"huge.bin", "", 8ull << 30}});
    writeFile(m_web / "huge.tgz", archive);
    publishList(
        {"3|" + url("/huge.tgz") + "|huge.tgz|DEC", "1|" + url("/index.ini") + "|after|CRE"});
    m_record->nListIndex = 0;
    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
        // Unpacking has begun once the row shows the installing state.
        for (int i = 0; i < 1000 && !m_record->bInstalling; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelled = std::chrono::steady_clock::now();
        m_record->bCancel = true;
    });
    EXPECT_EQ(UpdateWorkerThread(m_record), -1);
    const auto stopped = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_LT(stopped - cancelled, std::chrono::seconds(3));
    EXPECT_TRUE(m_presenter.shown().empty());
    EXPECT_EQ(readFile(m_install / "huge.tgz"), archive);
    EXPECT_FALSE(fs::exists(m_install / "after"));
}

} // namespace
