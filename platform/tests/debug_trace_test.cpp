/*
 * Checks how debugTrace delivers lines. An installed sink receives each line, a null sink drops
 * lines, and the default sink writes one line per call, ended by '\n', to standard error with its
 * bytes unchanged. The sink is shared process state, so the first test restores the previous sink
 * before it ends.
 */
#include "platform/debug_trace.h"

#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/testing/test_files.h"

namespace {

// captureLine locks this mutex before appending, so sink calls from several threads cannot race on
// g_captured.
std::mutex g_capturedMutex;
std::vector<std::string> g_captured;

void captureLine(std::string_view line) {
    std::lock_guard lock(g_capturedMutex);
    g_captured.emplace_back(line);
}

TEST(DebugTrace, LinesReachTheInstalledSinkAndNothingAfterSilencing) {
    g_captured.clear();
    // setDebugTraceSink returns the sink it replaces; putting it back afterwards keeps later tests
    // on the default sink.
    const auto previous = platform::setDebugTraceSink(captureLine);
    platform::debugTrace("qel: first");
    platform::setDebugTraceSink(nullptr);
    platform::debugTrace("qel: dropped");
    platform::setDebugTraceSink(previous);
    EXPECT_EQ(g_captured, std::vector<std::string>{"qel: first"});
}

TEST(DebugTrace, DefaultSinkWritesOneLinePerCallToStandardError) {
    const platform::testing::ScratchDirectory scratch;
    const std::string path = (scratch.path() / "stderr.txt").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Standard error is saved, pointed at the file for the two calls, and then restored before
    // either descriptor is closed.
    const int savedStderr = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    platform::debugTrace("dorp123: update SetClientSimpleSocket port no  6123");
    platform::debugTrace("qel: 线程");
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    close(fd);
    const std::string content = platform::testing::readFile(path);
    EXPECT_EQ(content, "dorp123: update SetClientSimpleSocket port no  6123\nqel: 线程\n");
}

} // namespace
