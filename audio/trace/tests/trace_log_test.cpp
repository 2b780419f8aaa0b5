#include "audio/trace/trace_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(TraceLogTest, PrefixesEachLineWithTheLibrarysName) {
    std::vector<std::string> lines;
    audio::TraceLog trace([&lines](std::string_view line) { lines.emplace_back(line); });
    trace.line("first");
    trace.line("");
    EXPECT_THAT(lines, ElementsAre("audio: first", "audio: "));
}

// A host refusing itself a million times must not fill its log: the limit's lines,
// one notice, then nothing.
TEST(TraceLogTest, StopsAfterItsLimitWithOneNotice) {
    std::vector<std::string> lines;
    audio::TraceLog trace([&lines](std::string_view line) { lines.emplace_back(line); }, 3);
    for (int i = 0; i < 1000; ++i) {
        trace.line("line " + std::to_string(i));
    }
    EXPECT_THAT(lines, ElementsAre("audio: line 0", "audio: line 1", "audio: line 2",
                                   "audio: trace limit reached, later lines are dropped"));
}

// Lines come from any thread; the writer sees one at a time and each whole.
TEST(TraceLogTest, LinesFromSeveralThreadsStayWholeAndWithinTheLimit) {
    constexpr std::size_t kLimit = 40;
    std::vector<std::string> lines;
    audio::TraceLog trace([&lines](std::string_view line) { lines.emplace_back(line); }, kLimit);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&trace] {
            for (int i = 0; i < 100; ++i) {
                trace.line("from a thread");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(lines.size(), kLimit + 1);
    EXPECT_THAT(std::vector(lines.begin(), lines.end() - 1), Each("audio: from a thread"));
    EXPECT_THAT(lines.back(), StartsWith("audio: trace limit reached"));
}

} // namespace
