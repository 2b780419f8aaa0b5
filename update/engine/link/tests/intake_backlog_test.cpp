// The bound between the lobby link's thread and the UI thread: who waits, what
// frees a place, and that closing ends every wait.
#include "update/engine/link/intake_backlog.h"

#include <chrono>
#include <future>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using update::IntakeBacklog;

// enter() on a thread of its own, as the link's thread calls it.
std::future<IntakeBacklog::Place> enterElsewhere(IntakeBacklog& backlog) {
    return std::async(std::launch::async, [&backlog] { return backlog.enter(); });
}

TEST(IntakeBacklogTest, ARecordWaitsOnlyWhileTheBacklogIsFull) {
    IntakeBacklog backlog(2);
    std::vector<IntakeBacklog::Place> places{backlog.enter(), backlog.enter()};
    ASSERT_NE(places[0], nullptr);
    ASSERT_NE(places[1], nullptr);
    EXPECT_EQ(backlog.size(), 2u);

    auto third = enterElsewhere(backlog);
    EXPECT_EQ(third.wait_for(200ms), std::future_status::timeout);
    // The UI thread is done with a record once the last copy of its place goes.
    IntakeBacklog::Place copy = places[0];
    places[0].reset();
    EXPECT_EQ(third.wait_for(200ms), std::future_status::timeout);
    copy.reset();
    ASSERT_EQ(third.wait_for(5s), std::future_status::ready);
    const IntakeBacklog::Place thirdPlace = third.get();
    EXPECT_NE(thirdPlace, nullptr);
    EXPECT_EQ(backlog.size(), 2u);
}

TEST(IntakeBacklogTest, ClosingEndsAWaitAtOnceAndDropsEveryLaterRecord) {
    IntakeBacklog backlog(1);
    const IntakeBacklog::Place held = backlog.enter();
    auto waiting = enterElsewhere(backlog);
    ASSERT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    backlog.close();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), nullptr);
    EXPECT_EQ(backlog.enter(), nullptr);
    EXPECT_EQ(backlog.size(), 1u);
}

// A host that stops drops the calls still queued, with their places, later than
// the controller that made them may have gone.
TEST(IntakeBacklogTest, APlaceMayOutliveItsBacklog) {
    IntakeBacklog::Place place;
    {
        IntakeBacklog backlog(0); // holds one record all the same
        place = backlog.enter();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(backlog.size(), 1u);
    }
    place.reset();
}

} // namespace
