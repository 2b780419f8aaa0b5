// Following a play list from the player's answers: each case a run of looks, as a
// player would answer them every 50 ms, and the event each look must give.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "track_watch.h"

namespace {

using audio_play::PlayerLook;
using audio_play::TrackWatch;
using audio_play::WatchEvent;

// Drives a TrackWatch through scripted runs of player looks and checks both the event and track()
// after every look. Each WatchCase gives the list size and loop flag for the constructor and a run
// of Steps. The test sends the first step to first() and every later one to next(), so state
// carries from look to look and the order of steps matters. The cases cover new lengths, equal
// lengths told apart by the position falling back and then rising, tracks shorter than one look,
// refusals, and loops wrapping the index back to 0.
struct Step {
    PlayerLook look;
    WatchEvent event;
    std::size_t track; // what track() says after the look
};

struct WatchCase {
    std::string name;
    // Passed to the constructor; it must be at least 1, since next() and stopped() take the index
    // modulo this count.
    std::size_t trackCount;
    bool loop;
    std::vector<Step> steps; // the first is the look right after the list started
};

// Googletest finds this overload and prints the case's name for a failing parameter, instead of
// the struct's raw bytes.
void PrintTo(const WatchCase& watchCase, std::ostream* out) {
    *out << watchCase.name;
}

// Short names keep each step of the tables below on one line.
constexpr auto kNone = WatchEvent::None;
constexpr auto kStarted = WatchEvent::TrackStarted;
constexpr auto kFinished = WatchEvent::ListFinished;
constexpr auto kRefused = WatchEvent::TrackRefused;

PlayerLook playing(std::uint32_t lengthMs, std::uint32_t positionMs) {
    return {true, lengthMs, positionMs};
}
// A stopped look always reads position 0; its length tells stopped() whether a file is still
// loaded (a length) or nothing is (0).
PlayerLook stopped(std::uint32_t lengthMs) {
    return {false, lengthMs, 0};
}

// Worked example from the second case: the looks at 350 and then 0 set the fall-back flag, and the
// following 0 does not rise, so it stays on track 0; 20 is above 0, so track 1 starts. In the
// first case, 610 differs from 520, so track 2 starts on its length alone.
const std::vector<WatchCase> kCases = {
    {"lengths differ: each new length is the next track",
     3,
     false,
     {{playing(400, 0), kStarted, 0},
      {playing(400, 180), kNone, 0},
      {playing(400, 390), kNone, 0},
      {playing(400, 0), kNone, 0}, // the channel ended; the list waits for its timer
      {playing(400, 0), kNone, 0},
      {playing(520, 0), kStarted, 1},
      {playing(520, 40), kNone, 1},
      {playing(520, 0), kNone, 1},
      {playing(610, 30), kStarted, 2},
      {playing(610, 600), kNone, 2},
      {stopped(610), kFinished, 2}}},
    {"equal lengths: the position rising again after it fell back",
     3,
     false,
     {{playing(400, 0), kStarted, 0},
      {playing(400, 350), kNone, 0},
      {playing(400, 0), kNone, 0},
      {playing(400, 0), kNone, 0}, // a new track at its very start looks the same
      {playing(400, 20), kStarted, 1},
      {playing(400, 390), kNone, 1},
      {playing(400, 0), kNone, 1},
      {playing(400, 60), kStarted, 2},
      {playing(400, 0), kNone, 2},
      {stopped(400), kFinished, 2}}},
    {"an ended channel that keeps its last position",
     2,
     false,
     {{playing(400, 10), kStarted, 0},
      {playing(400, 400), kNone, 0},
      {playing(400, 400), kNone, 0},
      {playing(400, 0), kNone, 0},
      {playing(400, 50), kStarted, 1},
      {stopped(400), kFinished, 1}}},
    {"a track shorter than a look is still seen by its length",
     3,
     false,
     {{playing(400, 0), kStarted, 0},
      {playing(400, 0), kNone, 0},
      {playing(30, 0), kStarted, 1}, // it already ended when looked at
      {playing(30, 0), kNone, 1},
      {playing(400, 10), kStarted, 2},
      {stopped(400), kFinished, 2}}},
    {"the first file refused", 3, false, {{stopped(0), kRefused, 0}}},
    {"a file in the middle refused: nothing loaded",
     3,
     false,
     {{playing(400, 0), kStarted, 0},
      {playing(400, 300), kNone, 0},
      {playing(400, 0), kNone, 0},
      {stopped(0), kRefused, 1}}},
    {"a file loaded but not started before the last entry",
     3,
     false,
     {{playing(400, 0), kStarted, 0}, {stopped(500), kRefused, 1}}},
    {"loop: after the last track the first again",
     2,
     true,
     {{playing(400, 0), kStarted, 0},
      {playing(500, 20), kStarted, 1},
      {playing(500, 0), kNone, 1},
      {playing(400, 10), kStarted, 0},
      {playing(400, 0), kNone, 0},
      {playing(500, 10), kStarted, 1}}},
    {"loop with one file: each pass is the track again",
     1,
     true,
     {{playing(400, 0), kStarted, 0},
      {playing(400, 390), kNone, 0},
      {playing(400, 0), kNone, 0},
      {playing(400, 30), kStarted, 0},
      {playing(400, 0), kNone, 0},
      {playing(400, 30), kStarted, 0}}},
    {"loop: a stop with a file loaded is a refusal, not the end",
     2,
     true,
     {{playing(400, 0), kStarted, 0},
      {playing(500, 10), kStarted, 1},
      {stopped(400), kRefused, 0}}},
};

class TrackWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(TrackWatchTest, GivesEachLookItsEvent) {
    const WatchCase& watchCase = GetParam();
    TrackWatch watch(watchCase.trackCount, watchCase.loop);
    for (std::size_t i = 0; i < watchCase.steps.size(); ++i) {
        const Step& step = watchCase.steps[i];
        // Only the look right after the list started goes to first(); it resets the index to 0.
        const WatchEvent event = i == 0 ? watch.first(step.look) : watch.next(step.look);
        EXPECT_EQ(event, step.event) << "look " << i;
        EXPECT_EQ(watch.track(), step.track) << "look " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, TrackWatchTest, ::testing::ValuesIn(kCases));

} // namespace
