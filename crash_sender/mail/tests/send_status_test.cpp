/*
 * Tests SendStatus, which sits between a sending thread and whatever takes its updates. Posts add
 * lines and change progress, either relatively or absolutely, and TakeStatus hands over everything
 * posted since the last take. Markers are set only by PostMarker and PostEnd, never by a line's
 * text. The end's result comes once, and a cancellation shows once and only before the end.
 * Concurrent posting must lose no line and keep each thread's order.
 */
#include "crash_sender/mail/send_status.h"

#include <thread>

#include <gtest/gtest.h>

#include "crash_sender/mail/status_text.h"

namespace crash_mail {
namespace {

TEST(SendStatus, RelativeProgressStopsAt100AndAbsoluteSetsIt) {
    SendStatus status;
    // true adds, so 60 + 60 = 120 is clamped to 100. false sets progress outright to 7, and adding
    // 0 keeps it at 7.
    status.PostStatus("a", 60, true);
    status.PostStatus("b", 60, true);
    EXPECT_EQ(status.TakeStatus().progress, 100);
    status.PostStatus("c", 7, false);
    status.PostStatus("d", 0, true);
    EXPECT_EQ(status.TakeStatus().progress, 7);
    // Adding INT_MAX to 7 must still give exactly 100.
    status.PostStatus("e", 2'147'483'647, true);
    EXPECT_EQ(status.TakeStatus().progress, 100);
}

TEST(SendStatus, TakeMovesTheLinesOutInOrder) {
    SendStatus status;
    status.PostStatus("first", 0, true);
    status.PostStatus("second", 0, true);
    EXPECT_EQ(status.TakeStatus().lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(status.TakeStatus().lines.empty());
}

// Regression: markers were told from lines by their text, so any line that read as
// one (a server's reply, in any letter case) steered the display.
TEST(SendStatus, OnlyPostedMarkersAreMarkers) {
    SendStatus status;
    // A marker's text posted as a plain line stays an ordinary line with marker kNone, whatever
    // its case.
    status.PostStatus(kSuccessMarker, 0, true);
    status.PostStatus("[STATUS_FAILED]", 0, true);
    status.PostMarker(StatusMarker::kSendingAttachments, 30, true);
    status.PostMarker(StatusMarker::kCancelled, 0, true);
    status.PostStatus("d", 5, false);
    status.PostEnd(SendResult::kFailed);
    const auto update = status.TakeStatus();
    EXPECT_EQ(update.lines,
              (std::vector<std::string>{std::string(kSuccessMarker), "[STATUS_FAILED]",
                                        std::string(kAttachmentsMarker), std::string(kCancelMarker),
                                        "d", std::string(kFailureMarker)}));
    // markers runs parallel to lines, one entry per line, in the same order.
    EXPECT_EQ(update.markers, (std::vector<StatusMarker>{StatusMarker::kNone, StatusMarker::kNone,
                                                         StatusMarker::kSendingAttachments,
                                                         StatusMarker::kCancelled,
                                                         StatusMarker::kNone, StatusMarker::kEnd}));
    // The marker's +30 came before "d" set progress to 5, and PostEnd leaves progress unchanged.
    EXPECT_EQ(update.progress, 5);
    EXPECT_TRUE(status.TakeStatus().markers.empty());
}

TEST(SendStatus, CancellationStaysRequested) {
    SendStatus status;
    EXPECT_FALSE(status.cancelRequested());
    status.requestCancel();
    EXPECT_TRUE(status.cancelRequested());
    EXPECT_TRUE(status.cancelRequested());
}

TEST(SendStatus, TheResultComesWithTheUpdateThatHoldsTheEndsLine) {
    struct EndCase {
        SendResult result;
        std::string_view line;
    };
    for (const EndCase& end : {EndCase{SendResult::kSent, kSuccessMarker},
                               EndCase{SendResult::kFailed, kFailureMarker}}) {
        SendStatus status;
        status.PostStatus("a", 40, false);
        // No result exists until PostEnd is called.
        EXPECT_FALSE(status.TakeStatus().result);
        status.PostEnd(end.result);
        const auto update = status.TakeStatus();
        EXPECT_EQ(update.lines, (std::vector<std::string>{std::string(end.line)}));
        EXPECT_EQ(update.markers, (std::vector<StatusMarker>{StatusMarker::kEnd}));
        EXPECT_EQ(update.result, end.result);
        // Progress stays at the 40 set before the end.
        EXPECT_EQ(update.progress, 40);
        EXPECT_FALSE(status.TakeStatus().result) << "the result comes once, with its line";
    }
}

// The user's cancellation shows once, and never after the end's line.
TEST(SendStatus, CancelSendPostsItsMarkerOnceAndOnlyBeforeTheEnd) {
    SendStatus running;
    // The first cancelSend succeeds, posts kCancelled and sets the cancel request. A second call
    // returns false and posts nothing more.
    EXPECT_TRUE(running.cancelSend());
    EXPECT_TRUE(running.cancelRequested());
    EXPECT_FALSE(running.cancelSend());
    running.PostEnd(SendResult::kFailed);
    EXPECT_FALSE(running.cancelSend());
    EXPECT_EQ(running.TakeStatus().markers,
              (std::vector<StatusMarker>{StatusMarker::kCancelled, StatusMarker::kEnd}));

    SendStatus ended;
    ended.PostEnd(SendResult::kSent);
    // After the end, cancelSend does nothing: it posts no marker and leaves cancelRequested false.
    EXPECT_FALSE(ended.cancelSend());
    EXPECT_FALSE(ended.cancelRequested());
    EXPECT_EQ(ended.TakeStatus().lines, (std::vector<std::string>{std::string(kSuccessMarker)}));
}

// Lines from several threads all arrive, each thread's in its own order.
TEST(SendStatus, PostsFromManyThreadsAreAllTaken) {
    SendStatus status;
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&status, t] {
            for (int i = 0; i < kPosts; ++i) {
                status.PostStatus(std::to_string(t) + ":" + std::to_string(i), 1, true);
            }
        });
    }
    std::vector<std::string> taken;
    // The taking thread polls while the writers post, until all 4 × 500 = 2000 lines are in.
    while (taken.size() < kThreads * kPosts) {
        auto update = status.TakeStatus();
        taken.insert(taken.end(), update.lines.begin(), update.lines.end());
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<int> next(kThreads, 0);
    for (const auto& line : taken) {
        const int t = std::stoi(line.substr(0, line.find(':')));
        // next[t] is the index that thread t's next line must carry, so any gap or swap within a
        // thread fails here.
        EXPECT_EQ(std::stoi(line.substr(line.find(':') + 1)), next[static_cast<std::size_t>(t)]++);
    }
    // The 2000 relative posts of 1 are clamped at 100.
    EXPECT_EQ(status.TakeStatus().progress, 100);
}

} // namespace
} // namespace crash_mail
