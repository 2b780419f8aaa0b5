// update-tool serve with lobby-sim as the lobby client and the HTTP test server
// as the web: tasks over the lobby link from record to report, as programs.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_store/config_store.h"
#include "platform/testing/wait_until.h"
#include "tool_process.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::writeFile;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using update_tool_test::linesOf;
using update_tool_test::ToolProcess;
using update_tool_test::ToolRun;
using Clock = std::chrono::steady_clock;

// This trace line is printed when a receive on the lobby link fails. Tests count it to see the
// link drop and be retried.
constexpr const char* kReceiveFailed = "qel: SimpleSocket->Receive(..) 错误，可能断线.";

// Writes the port under GameSet/UpdateSetPort in the folder's lumgame.lcf, which each program
// reads from its working folder. A handle below 16 is treated as a failed open.
void writeLobbyConfig(const fs::path& folder, int port) {
    const CfgHandle handle = cfgOpenFile((folder / "lumgame.lcf").c_str(), "");
    ASSERT_GE(handle, 16u);
    cfgSetValue(handle, "GameSet", "UpdateSetPort", port);
    ASSERT_TRUE(cfgClose(handle));
}

// A web server, an install folder, and two working folders whose "lumgame.lcf"
// names the same free port: one for lobby-sim, one for update-tool serve.
class ServeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"web", "install", "lobby", "update"}) {
            fs::create_directories(m_scratch.path() / folder);
        }
        std::string error;
        m_server = update::test_servers::startFaultServer(m_scratch.path() / "web", error);
        ASSERT_TRUE(m_server) << error;
        // One free loopback port is written into both configurations, so lobby-sim and serve meet
        // on it.
        m_port = update::test_servers::unusedLoopbackPort();
        writeLobbyConfig(folder("lobby"), m_port);
        writeLobbyConfig(folder("update"), m_port);
        // small.bin is the source for tasks with zero tenths.
        writeFile(folder("web") / "small.bin", "small");
    }

    fs::path folder(const char* name) const { return m_scratch.path() / name; }

    // --task ROOM:NAME:1.0:URL for a task whose list downloads one file into
    // FILE, taking about `tenths` tenths of a second (0: at once).
    std::vector<std::string> task(int room, const std::string& name, int tenths,
                                  const std::string& file = "") {
        // The id joins the room and a counter, so a room's third published task gets "2-2" and
        // repeated rooms still get separate files. With tenths 6, the source sends 6000 bytes in
        // 1000-byte chunks every 100 ms, about 0.6 s.
        const std::string id = std::to_string(room) + "-" + std::to_string(m_published++);
        const std::string source =
            tenths > 0 ? m_server->url("/slow/" + std::to_string(tenths * 1000) + "/1000/100?f.bin")
                       : m_server->url("/small.bin");
        writeFile(folder("web") / ("index-" + id + ".ini"),
                  "[config]\r\nother=" + m_server->url("/list-" + id + ".ini") + "\r\n");
        // Without `file`, the destination is id.bin, so no two tasks share a destination.
        writeFile(folder("web") / ("list-" + id + ".ini"),
                  "[list0]\r\naction=2\r\nsrcfile=" + source + "\r\ndestfile=" +
                      (file.empty() ? id + ".bin" : file) + "\r\ncmd=\r\n[list1]\r\naction=0\r\n");
        // Returns the two lobby-sim arguments, ready to concatenate with other options.
        return {"--task", std::to_string(room) + ":" + name +
                              ":1.0:" + m_server->url("/index-" + id + ".ini")};
    }

    std::unique_ptr<ToolProcess> startLobby(std::vector<std::string> args) {
        // The timeout goes after the test's own arguments.
        args.insert(args.end(), {"--timeout", "20"});
        return std::make_unique<ToolProcess>(LOBBY_SIM, args, folder("lobby"));
    }
    // `args` are update-tool's: "--trace", or "serve" and options of serve.
    std::unique_ptr<ToolProcess> startServe(std::vector<std::string> args = {}) {
        // "serve" is added only when absent. A bare "--trace" thus becomes "--trace serve", and
        // options already after "serve" stay with it. --dir goes last, so it is read as a serve
        // option.
        if (std::find(args.begin(), args.end(), "serve") == args.end()) {
            args.push_back("serve");
        }
        args.insert(args.end(), {"--dir", folder("install").string()});
        return std::make_unique<ToolProcess>(UPDATE_TOOL, args, folder("update"));
    }

    // Runs lobby-sim with `args` against update-tool serve until both end.
    std::pair<ToolRun, ToolRun> runBoth(const std::vector<std::string>& args,
                                        const std::vector<std::string>& serveExtra = {}) {
        // lobby-sim starts first and is awaited first, because serve ends only after the last task
        // has ended.
        auto lobby = startLobby(args);
        auto serve = startServe(serveExtra);
        ToolRun lobbyRun = lobby->wait(25);
        return {lobbyRun, serve->wait(10)};
    }

    // Keeps the parts in order, which matters because lobby-sim options such as --restart sit
    // between tasks.
    static std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // Declared first, so it is destroyed after the server serving its web folder.
    update::test_servers::ScratchDirectory m_scratch;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
    int m_port = 0;
    int m_published = 0;
};

TEST_F(ServeTest, TasksRunOneAtATimeAndEachIsReportedOnce) {
    // Were they run side by side, the shortest would end first.
    const auto [lobby, serve] =
        runBoth(concat({task(1, "一号", 6, "one.bin"), task(2, "二号", 3), task(3, "三号", 0)}));
    EXPECT_EQ(lobby.exitCode, 0) << lobby.stdoutText << serve.stderrText;
    EXPECT_THAT(linesOf(lobby.stdoutText, "report "),
                ElementsAre("report room=1 flag=0 equal name=一号",
                            "report room=2 flag=0 equal name=二号",
                            "report room=3 flag=0 equal name=三号"));
    EXPECT_EQ(serve.exitCode, 0) << serve.stderrText;
    EXPECT_THAT(linesOf(serve.stdoutText), ElementsAre("ended room=1 result=completed name=一号",
                                                       "ended room=2 result=completed name=二号",
                                                       "ended room=3 result=completed name=三号"));
    // Six tenths give 6 × 1000 bytes: the whole download arrived.
    EXPECT_EQ(fs::file_size(folder("install") / "one.bin"), 6000u);
}

TEST_F(ServeTest, ARepeatedRoomIsRefusedAndNeverReported) {
    // Room 1 is still downloading (0.5 s) when its duplicate arrives, while room 2 is only queued
    // behind it. That is why two different refusal messages appear.
    const auto [lobby, serve] = runBoth(concat(
        {task(1, "一号", 5), task(1, "一号又来", 0), task(2, "二号", 0), task(2, "二号又来", 0)}));
    EXPECT_EQ(lobby.exitCode, 0) << lobby.stdoutText << serve.stderrText;
    EXPECT_THAT(linesOf(lobby.stdoutText, "sent "),
                ElementsAre("sent room=1 name=一号",
                            "sent room=1 name=一号又来 duplicate: no report expected",
                            "sent room=2 name=二号",
                            "sent room=2 name=二号又来 duplicate: no report expected"));
    EXPECT_THAT(linesOf(lobby.stdoutText, "report "),
                ElementsAre("report room=1 flag=0 equal name=一号",
                            "report room=2 flag=0 equal name=二号"));
    EXPECT_THAT(serve.stderrText,
                AllOf(HasSubstr("[提示] 抱歉,您已经在下载'一号又来'游戏,不能重复下载"),
                      HasSubstr("[提示] 抱歉,您已经添加'二号又来'游戏,不能重复添加")));
    EXPECT_THAT(linesOf(serve.stdoutText), ElementsAre("ended room=1 result=completed name=一号",
                                                       "ended room=2 result=completed name=二号"));
}

// Repeats one scenario under each lobby-sim write mode. Every record must become a task whether it
// arrives split, coalesced, or both.
class ServeWriteTest : public ServeTest,
                       public ::testing::WithParamInterface<std::vector<std::string>> {};

// Update once took a record only when one receive held exactly one record.
TEST_P(ServeWriteTest, EveryRecordBecomesATaskHoweverItIsWritten) {
    const auto [lobby, serve] =
        runBoth(concat({GetParam(), task(1, "一号", 0), task(2, "二号", 0), task(3, "三号", 0)}));
    EXPECT_EQ(lobby.exitCode, 0) << lobby.stdoutText << serve.stderrText;
    EXPECT_EQ(linesOf(lobby.stdoutText, "report ").size(), 3u);
    EXPECT_EQ(linesOf(serve.stdoutText, "ended ").size(), 3u);
    EXPECT_EQ(serve.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, ServeWriteTest,
                         ::testing::Values(std::vector<std::string>{"--split"},
                                           std::vector<std::string>{"--coalesce"},
                                           std::vector<std::string>{"--coalesce", "--split"}),
                         [](const auto& test) {
                             std::string name;
                             for (const auto& option : test.param) {
                                 name += option == "--split" ? "Split" : "Coalesced";
                             }
                             return name;
                         });

// Update once never connected again after its lobby client had gone.
TEST_F(ServeTest, ALobbyClientThatRestartsGetsItsLaterTasksThrough) {
    // The first task runs through the restart, so Update stays open meanwhile.
    const auto [lobby, serve] =
        runBoth(concat({task(1, "一号", 18), {"--restart"}, task(2, "二号", 0)}), {"--trace"});
    EXPECT_EQ(lobby.exitCode, 0) << lobby.stdoutText << serve.stderrText;
    EXPECT_THAT(linesOf(lobby.stdoutText),
                ElementsAre(HasSubstr("listening on"), "connected", "sent room=1 name=一号",
                            "restarting", "connected", "sent room=2 name=二号",
                            "report room=1 flag=0 equal name=一号",
                            "report room=2 flag=0 equal name=二号", "done reports=2"));
    EXPECT_THAT(linesOf(serve.stderrText), Contains(kReceiveFailed));
    EXPECT_EQ(serve.exitCode, 0);
}

TEST_F(ServeTest, ItEndsOneSecondAfterTheLastTaskNotAfterAnEarlierOne) {
    // lobby-sim waits for the first report and sleeps 500 ms before sending task 2, which takes
    // 0.8 s. Timing from the first report would end serve before task 2 is even sent.
    auto lobby = startLobby(concat(
        {task(1, "一号", 0), {"--wait-reports", "1", "--sleep", "500"}, task(2, "二号", 8)}));
    auto serve = startServe();
    const ToolRun lobbyRun = lobby->wait(25);
    // lobby-sim ends right after the last report, so this time stands for that report.
    const auto lastReport = Clock::now();
    const ToolRun serveRun = serve->wait(10);
    const auto waited = Clock::now() - lastReport;
    EXPECT_EQ(lobbyRun.exitCode, 0) << lobbyRun.stdoutText << serveRun.stderrText;
    EXPECT_EQ(linesOf(lobbyRun.stdoutText, "report ").size(), 2u);
    EXPECT_EQ(serveRun.exitCode, 0);
    // The accepted window, 900 ms to 2 s, allows scheduling slack around the one-second wait.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 2000ms);
}

TEST_F(ServeTest, GarbageAndTextsWithoutNulAreRefusedWithoutCrashOrStall) {
    // Records whose texts never end, then 3000 random bytes: two whole records,
    // then 544 bytes of one that never ends, dropped when the lobby client
    // restarts. Update refuses every one of them and runs none.
    auto lobby = startLobby(concat({{"--no-nul"},
                                    task(7, "长任务", 0),
                                    {"--garbage", "3000", "--restart"},
                                    task(8, "名字", 0)}));
    auto serve = startServe({"--trace"});
    const ToolRun lobbyRun = lobby->wait(25);
    EXPECT_EQ(lobbyRun.exitCode, 0) << lobbyRun.stdoutText;
    EXPECT_THAT(linesOf(lobbyRun.stdoutText), Contains("sent garbage bytes=3000 records=2"));
    EXPECT_THAT(linesOf(lobbyRun.stdoutText, "sent room=7 "),
                ElementsAre(HasSubstr("refused (g_GameName has no end inside its field)")));
    EXPECT_THAT(linesOf(lobbyRun.stdoutText, "report "), IsEmpty());
    // Still alive and listening: it ends when told to, at once.
    serve->signal(SIGTERM);
    const ToolRun serveRun = serve->wait(10);
    EXPECT_EQ(serveRun.exitCode, 1);
    EXPECT_THAT(linesOf(serveRun.stdoutText), IsEmpty());
    const auto traced = linesOf(serveRun.stderrText);
    EXPECT_THAT(traced, Contains("qel: CUpDateDlg::OnSocketReceive: record of room 7 refused: "
                                 "g_GameName has no end inside its field"));
    EXPECT_THAT(traced, Contains("qel: CUpDateDlg::OnSocketReceive: record of room 8 refused: "
                                 "g_GameName has no end inside its field"));
    EXPECT_THAT(
        traced,
        Contains("qel: lobby link closed in the middle of a task record; 544 bytes dropped"));
}

TEST_F(ServeTest, InterruptStopsEveryTaskAndKeepsTheOldFile) {
    // This list downloads 8 MB slowly into big.zip, so task 2 is certain to be running when the
    // interrupt comes.
    writeFile(folder("web") / "index-big.ini",
              "[config]\r\nother=" + m_server->url("/list-big.ini") + "\r\n");
    writeFile(folder("web") / "list-big.ini",
              "[list0]\r\naction=2\r\nsrcfile=" + m_server->url("/slow/8388608/65536/50?f.zip") +
                  "\r\ndestfile=big.zip\r\ncmd=\r\n[list1]\r\naction=0\r\n");
    // Task 1 completes first. After its report, lobby-sim sends the big task 2 and then task 3,
    // which queues behind it.
    auto lobby = startLobby(concat({task(1, "一号", 0),
                                    {"--wait-reports", "1"},
                                    {"--task", "2:大的:1.0:" + m_server->url("/index-big.ini")},
                                    task(3, "三号", 0)}));
    writeFile(folder("install") / "big.zip", "the old archive");
    auto serve = startServe();
    using update::download_testing::partFileOf;
    // The interrupt is meant to find the big download running and the third task
    // waiting behind it (its row was added).
    const auto bigRunningThirdWaiting = [&] {
        // Serve's stderr goes to tool-stderr.txt in its working folder and is reread on each poll.
        // The "task: 三号" line marks the third task as queued.
        const auto lines =
            linesOf(platform::testing::readFile(folder("update") / "tool-stderr.txt"));
        return !partFileOf(folder("install"), "big.zip").empty() &&
               std::find(lines.begin(), lines.end(), "task: 三号") != lines.end();
    };
    ASSERT_TRUE(platform::testing::waitUntil(bigRunningThirdWaiting));
    const auto interrupted = Clock::now();
    serve->signal(SIGINT);
    const ToolRun run = serve->wait(10);
    EXPECT_LT(Clock::now() - interrupted, 3s);
    EXPECT_EQ(run.exitCode, 1) << run.stderrText;
    EXPECT_EQ(platform::testing::readFile(folder("install") / "big.zip"), "the old archive");
    EXPECT_EQ(partFileOf(folder("install"), "big.zip"), fs::path());
    // The queued task 3 is reported cancelled before the running task 2.
    EXPECT_THAT(linesOf(run.stdoutText), ElementsAre("ended room=1 result=completed name=一号",
                                                     "ended room=3 result=cancelled name=三号",
                                                     "ended room=2 result=cancelled name=大的"));
}

TEST_F(ServeTest, WithoutALobbyClientItKeepsTryingUntilTerminated) {
    // No lobby-sim runs, so every connection attempt fails.
    auto serve = startServe({"--trace"});
    const std::string connectLine =
        "dorp123: update SetClientSimpleSocket port no  " + std::to_string(m_port);
    // Three attempts, two of them after a failed receive: it keeps trying. The
    // trace is read as it grows, from the file the process writes it to.
    const auto keptTrying = [&] {
        const auto lines =
            linesOf(platform::testing::readFile(folder("update") / "tool-stderr.txt"));
        return std::count(lines.begin(), lines.end(), kReceiveFailed) >= 2 &&
               std::count(lines.begin(), lines.end(), connectLine) >= 3;
    };
    // The wait's result is only recorded, not asserted. Serve is therefore still signalled, and
    // its stderr printed, if the condition never holds.
    const bool tried = platform::testing::waitUntil(keptTrying);
    serve->signal(SIGTERM);
    const ToolRun run = serve->wait(5);
    EXPECT_TRUE(tried) << run.stderrText;
    EXPECT_EQ(run.exitCode, 1) << run.stderrText;
    EXPECT_THAT(run.stdoutText, IsEmpty());
}

TEST_F(ServeTest, PortOptionOverridesTheConfiguration) {
    // This replaces the shared port in update's configuration with another free one. Only the
    // --port option can then lead serve to lobby-sim.
    writeLobbyConfig(folder("update"), update::test_servers::unusedLoopbackPort());
    auto lobby = startLobby(task(1, "一号", 0));
    auto serve = startServe({"serve", "--port", std::to_string(m_port)});
    EXPECT_EQ(lobby->wait(25).exitCode, 0);
    EXPECT_EQ(serve->wait(10).exitCode, 0);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* printed;
};

// Every case must exit with 2. 70000 is above 65535, the largest TCP port.
TEST(ServeUsage, BadArgumentsAreUsageErrors) {
    update::test_servers::ScratchDirectory folder;
    const UsageCase cases[] = {
        {"positional argument", {"serve", "x"}, "usage: update-tool serve"},
        {"port not a number", {"serve", "--port", "x"}, "--port takes a whole number"},
        {"port out of range", {"serve", "--port", "70000"}, "--port takes a TCP port"},
        {"folder missing", {"serve", "--dir", "/nonexistent/x"}, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = update_tool_test::runTool(UPDATE_TOOL, c.args, folder.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.stderrText, HasSubstr(c.printed));
    }
}

} // namespace
