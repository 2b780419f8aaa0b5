#include "update/engine/link/socket32.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_store/config_store.h"
#include "platform/loopback_listener.h"
#include "platform/testing/wait_until.h"
#include "update/engine/base/task_record.h"
#include "update/engine/link/simple_socket.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::LoopbackListener;
using platform::testing::kGenerousWait;
using platform::testing::waitUntil;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using update::CSocket32;
using update::kWireRecordSize;
using update::download_testing::TraceRecorder;
using Clock = std::chrono::steady_clock;

constexpr const char* kReceiveFailed = "qel: SimpleSocket->Receive(..) 错误，可能断线.";

std::string wireRecord(std::int32_t room) {
    update::TaskWireImage image{};
    image.bFlag = 0x5A;
    image.reserved[1] = 0x22;
    image.nRoomID = room;
    update::setWireText(image.g_GameName, "游戏" + std::to_string(room));
    update::setWireText(image.g_url, "http://127.0.0.1/" + std::to_string(room) + "/index.ini");
    update::setWireText(image.g_ver, "1." + std::to_string(room));
    return std::string(reinterpret_cast<const char*>(&image), kWireRecordSize);
}

// The dialog's side: records every call of the link, as bytes.
class RecordingSink final : public update::ISimpleSocket {
public:
    void OnSocketReceive(const char* data, int length) override {
        std::lock_guard lock(m_mutex);
        m_calls.emplace_back(data, static_cast<std::size_t>(length));
        m_changed.notify_all();
    }
    // The calls so far, once there are `count` of them or `limit` has passed.
    std::vector<std::string> waitFor(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
};

std::size_t countLines(const std::vector<std::string>& lines, const std::string& wanted) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), wanted));
}

std::string connectLine(int port) {
    return "dorp123: update SetClientSimpleSocket port no  " + std::to_string(port);
}

// A lobby client listening on a free port written into the link's configuration.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_listener.listen(0, error)) << error;
        writePort(m_listener.port());
    }

    void writePort(int port) {
        const CfgHandle handle = cfgOpenFile(configFile().c_str(), "");
        ASSERT_GE(handle, 16u);
        cfgSetValue(handle, "GameSet", "UpdateSetPort", port);
        ASSERT_TRUE(cfgClose(handle));
    }

    fs::path configFile() const { return m_folder.path() / update::kLobbyConfigFile; }

    CSocket32& startLink() {
        m_link = std::make_unique<CSocket32>(update::systemSocketLibrary(), configFile().string());
        EXPECT_TRUE(m_link->Start(&m_sink));
        return *m_link;
    }

    update::test_servers::ScratchDirectory m_folder;
    TraceRecorder m_trace;
    LoopbackListener m_listener;
    RecordingSink m_sink;
    std::unique_ptr<CSocket32> m_link; // stopped before the sink goes
};

TEST_F(LinkTest, ConnectsToTheConfiguredPortOnce) {
    CSocket32& link = startLink();
    EXPECT_EQ(link.port(), m_listener.port());
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    EXPECT_THAT(m_trace.lines(), Contains(connectLine(m_listener.port())));
    EXPECT_FALSE(link.Start(&m_sink));
    EXPECT_FALSE(m_listener.accept(Clock::now() + 300ms))
        << "a second Start made a second connection";
}

struct WritePattern {
    const char* name;
    std::vector<std::size_t> writes; // sizes, written 30 ms apart
};

void PrintTo(const WritePattern& pattern, std::ostream* out) {
    *out << pattern.name;
}

class LinkRecordTest : public LinkTest, public ::testing::WithParamInterface<WritePattern> {};

// The link once passed each receive on as it came, so the dialog dropped a record
// split over two receives and both records of a receive that held two.
TEST_P(LinkRecordTest, EveryWrittenRecordBecomesExactlyOneCall) {
    startLink();
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    const std::vector<std::string> records{wireRecord(1), wireRecord(2), wireRecord(3)};
    std::string stream;
    for (const auto& record : records) {
        stream += record;
    }
    std::size_t at = 0;
    for (const std::size_t size : GetParam().writes) {
        ASSERT_TRUE(m_listener.write(std::string_view(stream).substr(at, size)));
        at += size;
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_EQ(at, stream.size());
    EXPECT_THAT(m_sink.waitFor(3, kGenerousWait), ElementsAreArray(records));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_sink.waitFor(4, 0ms).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Writes, LinkRecordTest,
                         ::testing::Values(WritePattern{"OnePerWrite", {1228, 1228, 1228}},
                                           WritePattern{"SplitOverTwoWrites",
                                                        {600, 628, 1228, 1, 1227}},
                                           WritePattern{"TwoInOneWrite", {2456, 1228}},
                                           WritePattern{"OneAndAHalfPerWrite", {1842, 1842}},
                                           WritePattern{"AllInOneWrite", {3684}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LinkTest, ReportsGoBackWhole) {
    CSocket32& link = startLink();
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    const std::string report = wireRecord(9);
    link.SendReport(report.data(), static_cast<int>(report.size()));
    link.SendReport(report.data(), static_cast<int>(report.size()));
    EXPECT_EQ(m_listener.readFully(2 * kWireRecordSize, Clock::now() + kGenerousWait),
              report + report);
}

// The link once never connected again: once the lobby client had restarted,
// tasks stopped arriving for good.
TEST_F(LinkTest, ALobbyClientThatRestartsIsConnectedAgain) {
    CSocket32& link = startLink();
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    // The client ends in the middle of a record; the part must not prefix the
    // first record of the next connection.
    ASSERT_TRUE(m_listener.write(wireRecord(1).substr(0, 600)));
    m_listener.closeAll();
    // The closed connection fails one receive, the refused attempt after the
    // pause another: only then is the client really gone for the link.
    ASSERT_TRUE(waitUntil([&] { return countLines(m_trace.lines(), kReceiveFailed) >= 2; }))
        << "no attempt was refused while nobody listened";
    std::string error;
    ASSERT_TRUE(m_listener.listen(m_listener.port(), error)) << error;
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    ASSERT_TRUE(m_listener.write(wireRecord(2)));
    EXPECT_THAT(m_sink.waitFor(1, kGenerousWait), ElementsAreArray({wireRecord(2)}));

    const std::string report = wireRecord(2);
    link.SendReport(report.data(), static_cast<int>(report.size()));
    EXPECT_EQ(m_listener.readFully(kWireRecordSize, Clock::now() + kGenerousWait), report);
    EXPECT_THAT(
        m_trace.lines(),
        Contains("qel: lobby link closed in the middle of a task record; 600 bytes dropped"));
}

TEST_F(LinkTest, KeepsTryingWhileNobodyListensAndConnectsOnceSomeoneDoes) {
    const int port = update::test_servers::unusedLoopbackPort();
    writePort(port);
    startLink();
    // Three attempts, two of them after a failed receive: it keeps trying.
    EXPECT_TRUE(waitUntil([&] {
        const auto lines = m_trace.lines();
        return countLines(lines, kReceiveFailed) >= 2 && countLines(lines, connectLine(port)) >= 3;
    })) << "the link stopped trying";

    LoopbackListener late;
    std::string error;
    ASSERT_TRUE(late.listen(port, error)) << error;
    ASSERT_TRUE(late.accept(Clock::now() + kGenerousWait));
    ASSERT_TRUE(late.write(wireRecord(4)));
    EXPECT_THAT(m_sink.waitFor(1, kGenerousWait), ElementsAreArray({wireRecord(4)}));
}

TEST_F(LinkTest, StopEndsAReceiveInProgressAtOnce) {
    CSocket32& link = startLink();
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    // A record that arrived proves the loop runs; with nothing more to read, it
    // waits in its next receive.
    ASSERT_TRUE(m_listener.write(wireRecord(5)));
    ASSERT_EQ(m_sink.waitFor(1, kGenerousWait).size(), 1u);
    const auto before = Clock::now();
    link.stop();
    EXPECT_LT(Clock::now() - before, 300ms);
    EXPECT_TRUE(m_listener.peerClosed(Clock::now() + kGenerousWait));
    // A report after closing is lost quietly.
    const std::string report = wireRecord(5);
    link.SendReport(report.data(), static_cast<int>(report.size()));
    link.stop();
    EXPECT_FALSE(link.Start(&m_sink));
    EXPECT_FALSE(m_listener.accept(Clock::now() + 200ms));
}

TEST_F(LinkTest, StopEndsTheRetryPauseAtOnce) {
    writePort(update::test_servers::unusedLoopbackPort());
    CSocket32& link = startLink();
    // The first receive has failed: the loop pauses before the next attempt.
    ASSERT_TRUE(waitUntil([&] { return countLines(m_trace.lines(), kReceiveFailed) >= 1; }));
    const auto before = Clock::now();
    link.stop();
    EXPECT_LT(Clock::now() - before, 300ms);
}

TEST_F(LinkTest, AReportToAClientThatHasGoneIsLostWithoutEndingTheProcess) {
    CSocket32& link = startLink();
    ASSERT_TRUE(m_listener.accept(Clock::now() + kGenerousWait));
    m_listener.closeAll();
    const std::string report = wireRecord(6);
    // The first sends may still be taken by the kernel; a later one meets the
    // reset connection, which would raise SIGPIPE without MSG_NOSIGNAL.
    EXPECT_TRUE(waitUntil([&] {
        link.SendReport(report.data(), static_cast<int>(report.size()));
        const auto lines = m_trace.lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("report lost") != std::string::npos;
        });
    }));
}

// The platform's socket library, started or not as the case wants.
class FakeSocketLibrary : public update::SocketLibrary {
public:
    explicit FakeSocketLibrary(bool starts)
        : m_starts(starts) {}
    bool start() override {
        ++startCalls;
        return m_starts;
    }
    int startCalls = 0;

private:
    bool m_starts;
};

struct LibraryCase {
    const char* name;
    bool starts;
    bool configured;
};

TEST_F(LinkTest, WithoutAUsableSocketLibraryTheLinkStaysUnconfigured) {
    const LibraryCase cases[] = {
        {"cannot be started", false, false},
        {"can be started", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSocketLibrary library(c.starts);
        CSocket32 link(library, configFile().string());
        EXPECT_EQ(library.startCalls, 1);
        EXPECT_EQ(link.port(), c.configured ? m_listener.port() : 0);
        EXPECT_EQ(link.Start(&m_sink), c.configured);
        EXPECT_EQ(m_listener.accept(Clock::now() + (c.configured ? kGenerousWait : 200ms)),
                  c.configured);
        link.stop();
        m_listener.closeConnection();
    }
}

} // namespace
