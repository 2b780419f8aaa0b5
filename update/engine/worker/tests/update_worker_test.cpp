/*
 * Runs whole update tasks against the fixture's web folder and install folder. UpdateWorkerThread
 * is checked for what each list command does to the files, for the trace lines it writes, and for
 * which failures end the task; TaskSupervisorThread is checked for cancelling and for the messages
 * it sends its owner. Each test publishes a list through publishList, whose entries read
 * action|source|destination|command. Each trace line gives the same four fields in the order
 * source-----destination-----action-----command. A return value of 0 marks a task that ran to its
 * end, and -1 marks one stopped by a failing command.
 */
#include "update/engine/worker/update_worker.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "platform/text_codec.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/recording_ports.h"
#include "update/engine/testing/worker_fixture.h"
#include "zip_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace update;
using namespace update::testing;
using ::platform::testing::readFile;
using ::platform::testing::writeFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using update::worker_testing::UpdateWorkerTest;

TEST_F(UpdateWorkerTest, AListUsingEveryCommandInstallsAndTracesInOrder) {
    using unzip_test::ZipMember;
    // The second member's name is stored in the legacy code page, so the check further down that
    // reads it back under the UTF-8 path 数据/说明.txt also proves the name was converted on
    // unpacking.
    writeFile(m_web / "game.zip",
              unzip_test::buildZip({{"data/maps/1.map", "map", false},
                                    {platform::legacyFromUtf8("数据/说明.txt"), "说明", false}}));
    writeFile(m_web / "readme.txt", "read me");
    writeFile(m_install / "old.txt", "old");
    writeFile(m_install / "oldfolder/inner/x.txt", "x");
    writeFile(m_install / "a.txt", "a");
    writeFile(m_install / "b.txt", "b");
    writeFile(m_install / "c.txt", "c");
    // The script writes its marker next to itself through dirname "$0", so the marker lands in the
    // install folder wherever the program is started from.
    writeFile(m_install / "run.sh", "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
    // Without execute permission the EXEC entry could not start the script.
    fs::permissions(m_install / "run.sh", fs::perms::owner_all);
    // Backslashes in destinations become folder separators: moved\a.txt ends up as moved/a.txt,
    // and \docs\readme.txt as docs/readme.txt inside the install folder.
    publishList({
        "3|" + url("/game.zip") + "|game.zip|DEC",
        "1||old.txt|DEL",
        "1||oldfolder|DEL",
        "1|a.txt|moved\\a.txt|MOVE",
        "1|b.txt|copied\\b.txt|COPY",
        "1|c.txt|c2.txt|REN",
        "1||newdir|CRE",
        "1||run.sh|EXEC",
        "2|" + url("/readme.txt") + "|\\docs\\readme.txt|",
    });

    EXPECT_EQ(UpdateWorkerThread(m_record), 0);

    EXPECT_THAT(m_presenter.shown(), IsEmpty());
    EXPECT_EQ(readFile(m_install / "data/maps/1.map"), "map");
    EXPECT_EQ(readFile(m_install / fs::u8path("数据/说明.txt")), "说明");
    EXPECT_FALSE(fs::exists(m_install / "game.zip"));
    // After the DEC entry, the record's state is left at Unpacked.
    EXPECT_EQ(m_record->nState, TaskState::Unpacked);
    EXPECT_FALSE(fs::exists(m_install / "old.txt"));
    EXPECT_FALSE(fs::exists(m_install / "oldfolder"));
    EXPECT_FALSE(fs::exists(m_install / "a.txt"));
    EXPECT_EQ(readFile(m_install / "moved/a.txt"), "a");
    // COPY keeps its source, unlike MOVE, which removed a.txt above.
    EXPECT_EQ(readFile(m_install / "b.txt"), "b");
    EXPECT_EQ(readFile(m_install / "copied/b.txt"), "b");
    EXPECT_EQ(readFile(m_install / "c2.txt"), "c");
    EXPECT_TRUE(fs::is_directory(m_install / "newdir"));
    EXPECT_EQ(readFile(m_install / "docs/readme.txt"), "read me");
    // The started program writes its mark on its own time; a disk busy with other
    // tests' gigabytes can delay that by seconds, so the deadline is generous.
    for (int i = 0; i < 1500 && readFile(m_install / "marker").empty(); ++i) {
        // There are up to 1500 polls of 20 ms, 30 s in all, and the wait ends as soon as the
        // marker has any content.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(readFile(m_install / "marker"), "started\n");

    const std::string command = "执行命令:";
    // The index URL comes first, then each entry in list order; the DEC entry is followed by its
    // unpack and delete progress lines, and entries without a source start with an empty field.
    EXPECT_THAT(
        traceLines(),
        ElementsAre(url("/index.ini"), command + url("/game.zip") + "-----game.zip-----3-----DEC",
                    "下载完毕开始解压", "解压完毕，开始删除文件", "删除完毕",
                    command + "-----old.txt-----1-----DEL",
                    command + "-----oldfolder-----1-----DEL",
                    command + "a.txt-----moved\\a.txt-----1-----MOVE",
                    command + "b.txt-----copied\\b.txt-----1-----COPY",
                    command + "c.txt-----c2.txt-----1-----REN",
                    command + "-----newdir-----1-----CRE", command + "-----run.sh-----1-----EXEC",
                    command + url("/readme.txt") + "-----\\docs\\readme.txt-----2-----"));
}

// In each case the entry named by `name` must fail with exactly `message`.
struct FailingEntryCase {
    const char* name;
    std::string entry;
    ShownMessage message;
};

TEST_F(UpdateWorkerTest, AFailingCommandStopsTheTaskWithItsMessage) {
    writeFile(m_install / "c.txt", "c");
    writeFile(m_install / "d.txt", "d");
    fs::create_directory(m_install / "existing");
    writeFile(m_install / "saves/slot1.sav", "saved game");
    writeFile(m_install / "notes.txt", "not an archive");
    // The error numbers are errno values: 17 is EEXIST and 2 is ENOENT.
    const FailingEntryCase cases[] = {
        {"rename onto an existing file", "1|c.txt|d.txt|REN",
         error("rename执行失败,源文件:c.txt,目标文件:d.txt.错误号:17")},
        {"rename of a missing file", "1|none.txt|e.txt|REN",
         error("rename执行失败,源文件:none.txt,目标文件:e.txt.错误号:2")},
        {"create below a missing folder", "1||missing\\new|CRE",
         error("CreateDirectory执行失败,目录:missing\\new.错误号:2")},
        {"create an existing folder", "1||existing|CRE",
         error("CreateDirectory执行失败,目录:existing.错误号:17")},
        {"command in lower case", "1||c.txt|del", error("未知的更新命令. del")},
        {"move without a source", "1||x|MOVE",
         error("执行更新列表文件错误,动作为移动文件但源文件路径为空.")},
        {"copy without a source", "1||x|COPY",
         error("执行更新列表文件错误,动作为复制文件但源文件路径为空.")},
        {"rename without a source", "1||x|REN",
         error("执行更新列表文件错误,动作为重命名但源文件路径为空.")},
        {"move of a missing file", "1|none.txt|x|MOVE", error("移动 none.txt 到 x 失败.")},
        {"copy of a missing file", "1|none.txt|x|COPY", error("复制 none.txt 到 x 失败.")},
        // DEC once deleted whatever it named, unpacked or not.
        {"unpack a folder", "1||saves|DEC", error("解压saves失败,它不是文件.")},
        {"unpack a file that is no archive", "1||notes.txt|DEC",
         error("解压notes.txt失败,文件已损坏或不是压缩文件.")},
    };
    // All the cases share one install folder, so each one also proves that the entries before it
    // changed nothing there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPresenter presenter;
        // The failing entry comes first; the second would leave a marker folder. The
        // last entry's source must exist for the list to pass its check.
        publishList({c.entry, "1|" + url("/index.ini") + "|after|CRE"});
        // A failing entry ends the task with -1 before the CRE entry that follows it can run.
        EXPECT_EQ(UpdateWorkerThread(m_record), -1);
        EXPECT_THAT(presenter.shown(), ElementsAre(c.message));
        EXPECT_FALSE(fs::exists(m_install / "after"));
    }
    // None of the failed commands touched its files: the rename did not overwrite d.txt, and DEC
    // deleted neither the folder nor the non-archive.
    EXPECT_EQ(readFile(m_install / "c.txt"), "c");
    EXPECT_EQ(readFile(m_install / "d.txt"), "d");
    EXPECT_EQ(readFile(m_install / "saves/slot1.sav"), "saved game");
    EXPECT_EQ(readFile(m_install / "notes.txt"), "not an archive");
}

// A download error is shown, but the task goes on, so the CRE entry after it still creates "after"
// and the task returns 0.
TEST_F(UpdateWorkerTest, AFailedDownloadDoesNotStopTheTask) {
    // Nothing listens on this port, so the download fails at once.
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(update::test_servers::unusedLoopbackPort()) + "/f.zip";
    publishList({"2|" + unreachable + "|f.zip|", "1|" + url("/index.ini") + "|after|CRE"});
    EXPECT_EQ(UpdateWorkerThread(m_record), 0);
    ASSERT_EQ(m_presenter.shown().size(), 1u);
    EXPECT_EQ(m_presenter.shown()[0].caption, "错误");
    EXPECT_TRUE(fs::is_directory(m_install / "after"));
}

// 2097152 bytes in chunks of 65536 are 32 chunks, about 1.6 s at 50 ms each.
TEST_F(UpdateWorkerTest, CancellingADownloadKeepsTheOldFileAndLeavesTheRow) {
    // 2 MB at 64 KB every 50 ms: the download runs long enough to be cancelled.
    publishList({"3|" + url("/slow/2097152/65536/50") + "?f.zip|f.zip|DEC",
                 "1|" + url("/index.ini") + "|after|CRE"});
    writeFile(m_install / "f.zip", "the archive of the last update");
    // The owner receives the supervisor's task messages, which the test reads back in order.
    ManualTarget owner;
    m_record->pOwner = &owner;
    m_record->nListIndex = 0;
    std::thread canceller([this] {
        // The canceller waits up to 500 × 10 ms = 5 s for the partial file to appear, then 200 ms
        // more, so the cancel lands in the middle of the download.
        for (int i = 0; i < 500 && download_testing::partFileOf(m_install, "f.zip").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_record->bCancel = true;
    });
    // The supervisor clears the flag when it starts; the canceller sets it later.
    TaskSupervisorThread(m_record);
    canceller.join();

    // Cancelling keeps the previous f.zip and removes the partial file.
    EXPECT_EQ(readFile(m_install / "f.zip"), "the archive of the last update");
    EXPECT_EQ(download_testing::partFileOf(m_install, "f.zip"), fs::path());
    EXPECT_FALSE(fs::exists(m_install / "after"));
    EXPECT_THAT(m_presenter.shown(), IsEmpty());
    EXPECT_LT(m_record->fProgress, 1.0f);
    TaskMessage refresh;
    TaskMessage ended;
    // The owner gets a row refresh first and then the end of the task, which carries this record.
    ASSERT_TRUE(owner.takeNext(refresh));
    ASSERT_TRUE(owner.takeNext(ended));
    EXPECT_EQ(refresh.code, MyMessageCode::RefreshRow);
    EXPECT_EQ(ended.code, MyMessageCode::TaskEnded);
    EXPECT_EQ(ended.record, m_record);
}

// A finished task is shown at a progress of 1.0 with its speed reset to 0, even though it was set
// to 33 before the run.
TEST_F(UpdateWorkerTest, TheSupervisorShowsACompleteTaskAtOneHundredPercent) {
    publishList({"1||made|CRE"});
    ManualTarget owner;
    m_record->pOwner = &owner;
    m_record->nListIndex = 0;
    m_record->dSpeed = 33.0;
    TaskSupervisorThread(m_record);
    EXPECT_EQ(m_record->fProgress, 1.0f);
    EXPECT_EQ(m_record->dSpeed, 0.0);
    TaskMessage message;
    ASSERT_TRUE(owner.takeNext(message));
    EXPECT_EQ(message.code, MyMessageCode::RefreshRow);
    ASSERT_TRUE(owner.takeNext(message));
    EXPECT_EQ(message.code, MyMessageCode::TaskEnded);

    // Once Update is closing, a task that starts is not even reported.
    m_stopAll = true;
    // With m_stopAll set, the supervisor sends the owner no message at all.
    TaskSupervisorThread(m_record);
    EXPECT_FALSE(owner.takeNext(message));
}

} // namespace
