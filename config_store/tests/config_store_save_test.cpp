#include "config_store/config_store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "platform/testing/test_seed.h"

namespace {

using platform::testing::readFile;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;

// Writes that would make a file larger than `bytes` fail with EFBIG, as on a full
// disk. Unlike permissions, the limit holds for root too, which runs the tests.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// A store file with content, open and changed, whose save is about to fail.
class FailedSaveTest : public testing::Test {
protected:
    void SetUp() override {
        m_folderPath = m_folder.path() / "settings";
        std::filesystem::create_directory(m_folderPath);
        m_path = (m_folderPath / "lumgame.lcf").string();
        writeFile(m_path, kOldContent);
        m_handle = cfgOpenFile(m_path.c_str(), "");
        ASSERT_GE(m_handle, 16u);
        for (int i = 0; i < 500; ++i) {
            ASSERT_TRUE(cfgSetValue(m_handle, "GameSet", ("Key" + std::to_string(i)).c_str(), i));
        }
    }

    // The close reports the failure and frees the handle all the same.
    void expectFailedClose(std::string_view reason) {
        std::string failure;
        EXPECT_FALSE(cfgClose(m_handle, &failure));
        EXPECT_NE(failure.find(reason), std::string::npos) << failure;
        EXPECT_EQ(cfgGetValue(m_handle, "GameSet", "UpdateSetPort", -1), -1);
        EXPECT_FALSE(cfgClose(m_handle));
    }

    static constexpr std::string_view kOldContent = "[GameSet]\nUpdateSetPort=7000\n";
    ScratchDirectory m_folder;
    std::filesystem::path m_folderPath;
    std::string m_path;
    CfgHandle m_handle = 0;
};

TEST_F(FailedSaveTest, FullDiskLeavesTheOldFile) {
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        expectFailedClose("cannot write");
    }
    EXPECT_EQ(readFile(m_path), kOldContent);
    // the partly written temporary file is gone
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folderPath),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FailedSaveTest, FolderReplacedByAFileLeavesTheOldFile) {
    const std::filesystem::path moved = m_folder.path() / "moved";
    std::filesystem::rename(m_folderPath, moved);
    writeFile(m_folderPath, "not a folder");
    expectFailedClose("cannot create");
    EXPECT_EQ(readFile(moved / "lumgame.lcf"), kOldContent);
    EXPECT_EQ(readFile(m_folderPath), "not a folder");
}

// A save killed at any moment leaves the complete old or the complete new file.
TEST(ConfigStoreCrashTest, KilledSaveLeavesAWholeFile) {
    ScratchDirectory folder;
    const std::string path = (folder.path() / "state.lcf").string();
    // Two contents of different lengths, so a torn file could not pass for either.
    const auto writeVersion = [&path](int version) {
        const CfgHandle handle = cfgOpenFile(path.c_str(), "");
        for (int section = 0; section < 40; ++section) {
            const std::string name = "Section" + std::to_string(section);
            for (int key = 0; key < 25; ++key) {
                const std::string value(static_cast<std::size_t>(10 + version * 7), 'a' + version);
                cfgSetValue(handle, name.c_str(), ("Key" + std::to_string(key)).c_str(),
                            value.c_str(), 0);
            }
        }
        return cfgClose(handle);
    };
    ASSERT_TRUE(writeVersion(1));
    const std::string second = readFile(path);
    ASSERT_TRUE(writeVersion(0));
    const std::string first = readFile(path);
    ASSERT_NE(first, second);

    const platform::testing::TestSeed seed;
    std::mt19937 random(seed.value());
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int version = 1;; version = 1 - version) {
                writeVersion(version);
            }
        }
        ::usleep(static_cast<useconds_t>(random() % 8000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string content = readFile(path);
        ASSERT_TRUE(content == first || content == second) << "round " << round;
    }
}

// Waits for a child at most `seconds`, then kills it. Its exit code, or -1 when it
// did not exit by itself.
int waitForChild(pid_t child, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Regression: each close wrote the handle's whole copy, so of two processes that set
// keys in one file at once the last close won (about 420 of 600 keys survived), and
// the rewrite dropped the file's comments.
TEST(ConfigStoreConcurrencyTest, TwoProcessesSavingOneFileLoseNothing) {
    ScratchDirectory folder;
    const std::string path = (folder.path() / "shared.lcf").string();
    const std::string head = "written by hand, before any section\n; a comment\n[Start]\nk=v\n";
    writeFile(path, head);
    constexpr int kKeysEach = 300;
    std::vector<pid_t> children;
    for (const char* writer : {"A", "B"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kKeysEach; ++i) {
                const CfgHandle handle = cfgOpenFile(path.c_str(), "");
                failures += !cfgSetValue(handle, writer, ("Key" + std::to_string(i)).c_str(), i);
                failures += !cfgClose(handle);
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        EXPECT_EQ(waitForChild(child, 120), 0);
    }
    const CfgHandle reader = cfgOpenFile(path.c_str(), "");
    int missing = 0;
    for (const char* writer : {"A", "B"}) {
        for (int i = 0; i < kKeysEach; ++i) {
            missing += cfgGetValue(reader, writer, ("Key" + std::to_string(i)).c_str(), -1) != i;
        }
    }
    EXPECT_TRUE(cfgClose(reader));
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(readFile(path).starts_with(head)) << readFile(path).substr(0, 200);
}

// Regression: the temporary file of a save killed before its rename stayed forever.
// The next save removes it, and only what is named exactly like one.
TEST(ConfigStoreSaveTest, SaveRemovesWhatKilledSavesLeftAndNothingElse) {
    ScratchDirectory folder;
    const std::filesystem::path path = folder.path() / "lumgame.lcf";
    writeFile(path, "[GameSet]\nUpdateSetPort=7000\n");
    const std::vector<std::string> stale = {"lumgame.lcf.tmp-4242-1", "lumgame.lcf.tmp-1-17"};
    const std::vector<std::string> unrelated = {"lumgame.lcf.tmp-4242",    "lumgame.lcf.tmp-12-x",
                                                "lumgame.lcf.tmp-1-2.bak", "lumgame.lcf.tmp--1",
                                                "other.lcf.tmp-1-1",       "xlumgame.lcf.tmp-1-1",
                                                "lumgame.lcf.tmp-12-3-4",  "lumgame.lcf"};
    for (const std::string& name : stale) {
        writeFile(folder.path() / name, "[GameSet]\nUpdateSetPort=1\n");
    }
    for (const std::string& name : unrelated) {
        if (name != "lumgame.lcf") {
            writeFile(folder.path() / name, "keep");
        }
    }
    std::filesystem::create_directory(folder.path() / "lumgame.lcf.tmp-9-9"); // not a file
    const CfgHandle handle = cfgOpenFile(path.c_str(), "");
    ASSERT_TRUE(cfgSetValue(handle, "GameSet", "UpdateSetPort", 7001));
    ASSERT_TRUE(cfgClose(handle));

    std::vector<std::string> expected = unrelated;
    expected.push_back("lumgame.lcf.tmp-9-9");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected); // the save's own lock file is gone too
    EXPECT_EQ(readFile(path), "[GameSet]\nUpdateSetPort=7001\n");
}

} // namespace
