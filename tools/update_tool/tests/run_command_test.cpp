// update-tool run and unpack as programs: a whole task headless, its trace log,
// its exit code, Ctrl-C, and a missing unpacking library.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "tool_process.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"
#include "zip_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;
using ::testing::HasSubstr;
using update_tool_test::runTool;
using update_tool_test::ToolProcess;

// Fixture for the "run" tests. Each test gets a scratch folder with a "web" folder, which the
// fault server serves, and an empty "install" folder. The index published there points at
// list.ini, which each test writes with publishList before it starts the tool.
class RunCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_web = m_scratch.path() / "web";
        m_install = m_scratch.path() / "install";
        fs::create_directories(m_web);
        fs::create_directories(m_install);
        std::string error;
        // startFaultServer returns null and fills `error` when it cannot start. The ASSERT then
        // ends SetUp, so no test body runs without a server.
        m_server = update::test_servers::startFaultServer(m_web, error);
        ASSERT_TRUE(m_server) << error;
        writeFile(m_web / "index.ini", "[config]\r\nother=" + m_server->url("/list.ini") + "\r\n");
        // The archive holds one ASCII path and one path converted from UTF-8 to the legacy
        // encoding. Reading it back at a UTF-8 path shows that the unpacked names are converted
        // back.
        writeFile(
            m_web / "game.zip",
            unzip_test::buildZip({{"bin/game.dat", "game data", false},
                                  {platform::legacyFromUtf8("存档/说明.txt"), "说明", false}}));
    }

    // Entries "action|srcfile|destfile|cmd" and the terminator.
    void publishList(const std::vector<std::array<std::string, 4>>& entries) {
        // Sections are numbered from list0. After the loop, n equals entries.size(), so the
        // action=0 terminator follows the last entry. For example, two entries give list0, list1
        // and then list2 as the terminator.
        std::string text;
        int n = 0;
        for (const auto& [action, src, dest, cmd] : entries) {
            text += "[list" + std::to_string(n++) + "]\r\naction=" + action + "\r\nsrcfile=" + src +
                    "\r\ndestfile=" + dest + "\r\ncmd=" + cmd + "\r\n";
        }
        text += "[list" + std::to_string(n) + "]\r\naction=0\r\n";
        writeFile(m_web / "list.ini", text);
    }

    // Index 4 of this vector is the value of --dir, which a test can replace in place.
    std::vector<std::string> runArgs() const {
        return {"run",     m_server->url("/index.ini"), "1.0",
                "--dir",   m_install.string(),          "--name",
                "测试游戏"};
    }

    // m_scratch is declared first, so it is destroyed after the server that serves files from it.
    update::test_servers::ScratchDirectory m_scratch;
    fs::path m_web;
    fs::path m_install;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
};

// Action 3 with cmd DEC downloads game.zip, unpacks it into the install folder and deletes the
// archive. The trace output.txt is written in the working folder given to runTool, not in the
// install folder.
TEST_F(RunCommandTest, RunsATaskToItsEndAndTracesInTheStartingFolder) {
    publishList({{"3", m_server->url("/game.zip"), "game.zip", "DEC"}});
    const auto run = runTool(UPDATE_TOOL, runArgs(), m_scratch.path());
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_THAT(run.stderrText, HasSubstr("task: 测试游戏"));
    EXPECT_EQ(readFile(m_install / "bin/game.dat"), "game data");
    EXPECT_EQ(readFile(m_install / fs::u8path("存档/说明.txt")), "说明");
    EXPECT_FALSE(fs::exists(m_install / "game.zip"));
    // The trace starts with the index URL. Next comes one line per entry: srcfile, destfile,
    // action and cmd joined by "-----". Then the stage lines follow, all ending in CRLF.
    EXPECT_EQ(platform::utf8FromLegacy(readFile(m_scratch.path() / "output.txt")),
              m_server->url("/index.ini") + "\r\n执行命令:" + m_server->url("/game.zip") +
                  "-----game.zip-----3-----DEC\r\n下载完毕开始解压\r\n"
                  "解压完毕，开始删除文件\r\n删除完毕\r\n");
    EXPECT_FALSE(fs::exists(m_install / "output.txt"));
}

TEST_F(RunCommandTest, AFailingListEndsWithExitCodeOne) {
    // The tool does not accept this cmd, so the whole task ends with exit code 1 and an error that
    // names the cmd text.
    publishList({{"1", m_server->url("/index.ini"), "x", "del"}});
    const auto run = runTool(UPDATE_TOOL, runArgs(), m_scratch.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("[错误] 未知的更新命令. del"));
}

// A list is written by whoever runs the server: its texts reach the terminal in
// messages, and escape sequences in them must not.
TEST_F(RunCommandTest, ListTextsCannotDriveTheTerminal) {
    // The cmd holds an OSC title sequence ended by BEL, a clear-screen CSI sequence and a carriage
    // return.
    publishList({{"1", m_server->url("/index.ini"), "x", "DEL\x1b]0;owned\x07\x1b[2J\rok"}});
    const auto run = runTool(UPDATE_TOOL, runArgs(), m_scratch.path());
    EXPECT_EQ(run.exitCode, 1);
    // ESC, BEL and CR are each printed as '?', while printable characters pass through unchanged.
    EXPECT_THAT(run.stderrText, HasSubstr("[错误] 未知的更新命令. DEL?]0;owned??[2J?ok"));
    EXPECT_EQ(run.stderrText.find_first_of("\x1b\x07\r"), std::string::npos);
}

TEST_F(RunCommandTest, AMissingUnpackingLibraryIsReported) {
    // A copy of the tool in a folder without the library, Update's folder too.
    const fs::path lonely = m_scratch.path() / "lonely";
    fs::create_directories(lonely);
    // Only the executable is copied, so no unpacking library sits beside it.
    fs::copy_file(UPDATE_TOOL, lonely / "update-tool");
    publishList({{"3", m_server->url("/game.zip"), "game.zip", "DEC"}});
    auto args = runArgs();
    // The install folder also becomes the lonely folder, so it holds no library either.
    args[4] = lonely.string();
    const auto run = runTool(lonely / "update-tool", args, m_scratch.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("[] 动态库加载,返回文件解压进度函数失败!"));
}

TEST_F(RunCommandTest, InterruptStopsTheTaskAndKeepsTheOldFile) {
    // 8 MB at 64 KB every 50 ms: far from done when the signal comes.
    publishList({{"2", m_server->url("/slow/8388608/65536/50?f.zip"), "big.zip", ""}});
    writeFile(m_install / "big.zip", "the old archive");
    ToolProcess tool(UPDATE_TOOL, runArgs(), m_scratch.path());
    ASSERT_TRUE(tool.started());
    using update::download_testing::partFileOf;
    for (int i = 0; i < 500 && partFileOf(m_install, "big.zip").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(partFileOf(m_install, "big.zip").empty());
    // The extra 200 ms makes sure the download is under way before the signal is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto interrupted = std::chrono::steady_clock::now();
    tool.signal(SIGINT);
    const auto run = tool.wait(10);
    EXPECT_EQ(run.exitCode, 1) << run.stderrText;
    // Sending 8388608 bytes in 65536-byte chunks takes 128 chunks × 50 ms = 6.4 s. Ending within 3
    // s therefore shows the interrupt stopped the transfer early.
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(3));
    // An interrupted download never replaces destfile, and its part file is removed.
    EXPECT_EQ(readFile(m_install / "big.zip"), "the old archive");
    EXPECT_EQ(partFileOf(m_install, "big.zip"), fs::path());
}

// Returns an empty string when `times` is zero or negative.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// One bad command line: a label for SCOPED_TRACE, the arguments, and the text expected on stderr.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* printed;
};

// Every case must exit with 2. The length limits count bytes, not characters. Each "游" is 3 bytes
// in UTF-8, so 100 of them make 300 bytes, over 199. Likewise, 12 characters of "版本号" make 36
// bytes, over 19.
TEST(UpdateToolUsage, BadArgumentsAreUsageErrors) {
    update::test_servers::ScratchDirectory folder;
    const UsageCase cases[] = {
        {"run without version", {"run", "http://h/i.ini"}, "usage: update-tool run"},
        {"room not a number", {"run", "u", "1", "--room", "x1"}, "--room takes a whole number"},
        {"unknown option", {"run", "u", "1", "--nope", "1"}, "were not expected: 1 --nope"},
        {"folder missing", {"run", "u", "1", "--dir", "/nonexistent/x"}, "is not a folder"},
        // Texts the task record cannot carry whole are refused, never cut short.
        {"run URL too long",
         {"run", std::string(1000, 'u'), "1"},
         "INDEX_URL is longer than 999 bytes"},
        {"run version too long",
         {"run", "u", std::string(20, '1')},
         "VERSION is longer than 19 bytes"},
        {"run name too long",
         {"run", "u", "1", "--name", repeated("游", 100)},
         "NAME is longer than 199 bytes"},
        {"check URL too long",
         {"check", std::string(1000, 'u'), "1"},
         "INDEX_URL is longer than 999 bytes"},
        {"check version too long",
         {"check", "u", "版本号版本号版本号版本号"},
         "VERSION is longer than 19 bytes"},
        {"unpack without archive", {"unpack"}, "usage: update-tool unpack"},
        {"unknown command", {"frobnicate"}, "unknown subcommand 'frobnicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = runTool(UPDATE_TOOL, c.args, folder.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.stderrText, HasSubstr(c.printed));
    }
}

TEST(UnpackCommand, UnpacksThroughTheLibraryOrFails) {
    update::test_servers::ScratchDirectory folder;
    writeFile(folder.path() / "good.zip", unzip_test::buildZip({{"a/b.txt", "b", false}}));
    writeFile(folder.path() / "bad.zip", "not an archive at all");

    // Relative paths resolve against the working folder given to runTool. Progress printed on
    // stderr must reach "100.0%".
    auto run = runTool(UPDATE_TOOL, {"unpack", "good.zip", "--dir", "out"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_THAT(run.stderrText, HasSubstr("100.0%"));
    EXPECT_EQ(readFile(folder.path() / "out/a/b.txt"), "b");

    // bad.zip is plain text, so unpacking it fails with exit code 1, just as a missing archive
    // does.
    run = runTool(UPDATE_TOOL, {"unpack", "bad.zip", "--dir", "out2"}, folder.path());
    EXPECT_EQ(run.exitCode, 1);
    run = runTool(UPDATE_TOOL, {"unpack", "missing.zip"}, folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("no archive"));
}

} // namespace
