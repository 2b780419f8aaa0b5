// update-tool unpack as a program: stopped by a signal in the middle of a huge
// member, and unpacking onto a small file system that cannot hold the archive.
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive_builder.h"
#include "platform/free_space.h"
#include "platform/testing/test_files.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::readFile;
using platform::testing::writeFile;
using testing::HasSubstr;
using testing::Not;
using update_tool_test::runTool;
using update_tool_test::ToolProcess;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class UnpackSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(UnpackSignalTest, StopsInTheMiddleOfAHugeMemberAndKeepsTheOldFile) {
    const platform::testing::ScratchDirectory scratch;
    const fs::path out = scratch.path() / "out";
    writeFile(out / "huge.bin", "the old huge.bin");
    const fs::path archive = scratch.path() / "huge.tar.gz";
    writeFile(archive, unzip_test::buildZeroTarGz(
                           {{"first.txt", "first", 0}, {"huge.bin", "", std::uint64_t{4} << 30}}));

    ToolProcess tool(UPDATE_TOOL, {"unpack", archive.string(), "--dir", out.string()},
                     scratch.path());
    ASSERT_TRUE(tool.started());
    // The huge member follows first.txt, which appears once it is complete.
    for (int i = 0; i < 500 && !fs::exists(out / "first.txt"); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(fs::exists(out / "first.txt")) << "the huge member never started";
    std::this_thread::sleep_for(200ms);
    const auto signalled = std::chrono::steady_clock::now();
    tool.signal(GetParam());
    const auto run = tool.wait(20);

    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 3s);
    EXPECT_EQ(run.exitCode, 128 + GetParam()) << run.stderrText;
    EXPECT_THAT(run.stderrText, HasSubstr("stopped by signal " + std::to_string(GetParam())));
    EXPECT_EQ(readFile(out / "huge.bin"), "the old huge.bin");
    EXPECT_EQ(readFile(out / "first.txt"), "first");
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"first.txt", "huge.bin"}));
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, UnpackSignalTest,
                         ::testing::Values(SIGINT, SIGTERM));

TEST(UnpackCommand, ReportsAFailureOnOneLine) {
    const platform::testing::ScratchDirectory scratch;
    writeFile(scratch.path() / "bad.zip", "not an archive at all");
    const auto run = runTool(UPDATE_TOOL, {"unpack", "bad.zip", "--dir", "out"}, scratch.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("update-tool unpack: failed: '"));
    EXPECT_EQ(namesIn(scratch.path() / "out"), std::vector<std::string>{});
}

struct SmallDiskCase {
    const char* what;
    std::uint64_t memberBytes;
    int exitCode;
    std::vector<std::string> held; // what the disk holds afterwards
};

// A tmpfs of 32 MB (a reserve of 1.6 MB), mounted in a mount namespace of the
// tool's own so that the machine never sees it: as root "unshare -m", otherwise
// in a user namespace too.
TEST(UnpackCommand, StopsBeforeASmallDiskLosesItsReserve) {
    const platform::testing::ScratchDirectory scratch;
    const std::vector<std::string> unshare =
        ::geteuid() == 0 ? std::vector<std::string>{"-m"} : std::vector<std::string>{"-rm"};
    auto probe = unshare;
    probe.insert(probe.end(), {"sh", "-c", "mount -t tmpfs -o size=1m tmpfs \"$1\"", "sh",
                               scratch.path().string()});
    if (runTool("/usr/bin/unshare", probe, scratch.path()).exitCode != 0) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    const fs::path disk = scratch.path() / "disk";
    fs::create_directories(disk);
    // After the tool: the disk's free and total blocks, their size, what it holds.
    const std::string script = "mount -t tmpfs -o size=32m tmpfs \"$1\" || exit 99\n"
                               "\"$2\" --trace unpack \"$3\" --dir \"$1\"; result=$?\n"
                               "stat -f -c '%a %b %S' \"$1\"\n"
                               "ls -A \"$1\"\n"
                               "exit $result\n";
    const SmallDiskCase cases[] = {
        {"fits beside the reserve", 28u << 20, 0, {"big.bin", "small.txt"}},
        {"fits the disk but not beside its reserve", 31u << 20, 3, {"small.txt"}},
        {"twice the disk", 64u << 20, 3, {"small.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = scratch.path() / "big.tar.gz";
        writeFile(archive, unzip_test::buildZeroTarGz(
                               {{"small.txt", "small", 0}, {"big.bin", "", c.memberBytes}}));
        auto args = unshare;
        args.insert(args.end(),
                    {"sh", "-c", script, "sh", disk.string(), UPDATE_TOOL, archive.string()});
        const auto run = runTool("/usr/bin/unshare", args, scratch.path());

        EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
        if (c.exitCode != 0) {
            EXPECT_THAT(run.stderrText,
                        HasSubstr("update-tool unpack: stopped: no space left for"));
        }
        // Stopped by the free-space check, never by the disk running full.
        EXPECT_THAT(run.stderrText, Not(HasSubstr("No space left on device")));
        std::istringstream printed(run.stdoutText);
        std::uint64_t freeBlocks = 0;
        std::uint64_t blocks = 0;
        std::uint64_t blockSize = 0;
        ASSERT_TRUE(printed >> freeBlocks >> blocks >> blockSize) << run.stdoutText;
        EXPECT_GE(freeBlocks * blockSize, platform::freeSpaceReserve(blocks * blockSize));
        std::vector<std::string> held;
        for (std::string name; printed >> name;) {
            held.push_back(name);
        }
        EXPECT_EQ(held, c.held);         // and no temporary file
        EXPECT_TRUE(fs::is_empty(disk)); // the machine's own view: nothing was ever there
    }
}

} // namespace
