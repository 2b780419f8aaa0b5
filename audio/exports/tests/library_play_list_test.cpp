// Play lists through libAudio.so: the library's own pump moves them on at each track's
// end, heard in what the engine played.

#include "audio/exports/tests/library_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace audio::testing {
namespace {

struct Track {
    double frequency; // Hz
    double seconds;
};

// A stretch of one pitch, and how long it sounded (silences inside not counted).
struct HeardTone {
    double frequency;
    double milliseconds;
};

class PlayListTest : public LibraryPlaybackTest {
protected:
    void addTracks(const std::vector<Track>& tracks) {
        for (const Track& track : tracks) {
            const std::string name = std::to_string(static_cast<int>(track.frequency)) + ".wav";
            const Tone tone{
                .frequency = track.frequency, .seconds = track.seconds, .amplitude = kToneLevel};
            m_player->AddFile(toneFile(name, ToneFormat::wav, tone).c_str());
        }
    }
    // The list moves on as each track ends; the last one stops the player.
    bool waitForTheEnd() {
        const bool ended = QTest::qWaitFor([this] { return !m_player->IsPlaying(); }, 10000);
        runLoop(100);
        return ended;
    }
};

// The pitches heard in order, from 40 ms windows that sound throughout; a pitch heard
// again right after itself (a track restarted) stays one stretch, whose frequency is
// the mean of its windows'.
std::vector<HeardTone> heardTones(const Capture& capture) {
    constexpr std::size_t kWindow = 40 * kFramesPerMs;
    std::vector<HeardTone> heard;
    std::vector<int> windows; // of each stretch
    for (std::size_t frame = 0; frame + kWindow <= captureFrames(capture); frame += kWindow) {
        // A sine dips below the threshold for a few frames at each zero crossing.
        if (longestSilence(capture, kSound, frame, kWindow) > 4) {
            continue;
        }
        const double frequency = zeroCrossingFrequency(capture, frame, kWindow);
        if (heard.empty() || std::abs(heard.back().frequency - frequency) > 60.0) {
            heard.push_back({0.0, 0.0});
            windows.push_back(0);
        }
        HeardTone& stretch = heard.back();
        const int count = ++windows.back();
        stretch.frequency += (frequency - stretch.frequency) / count;
        stretch.milliseconds += framesToMs(kWindow);
    }
    return heard;
}

TEST_F(PlayListTest, MovesOnByItselfAtEachTrackEnd) {
    const std::vector<Track> tracks = {{330.0, 0.4}, {550.0, 0.5}, {770.0, 0.6}};
    addTracks(tracks);
    const std::size_t start = mark();
    m_player->PlayList();
    ASSERT_TRUE(m_player->IsPlaying());
    ASSERT_TRUE(waitForTheEnd()) << "the list never ended";

    const Capture capture = recordedSince(start);
    std::size_t searchFrom = 0;
    std::size_t previousEnd = 0;
    for (const Track& track : tracks) {
        const auto first = firstSoundFrame(capture, kSound, searchFrom);
        ASSERT_TRUE(first) << track.frequency << " Hz was not heard";
        const auto length = static_cast<std::size_t>(std::lround(track.seconds * kFramesPerSecond));
        EXPECT_NEAR(zeroCrossingFrequency(capture, *first + 50 * kFramesPerMs, length / 2),
                    track.frequency, 5.0);
        if (previousEnd != 0) {
            // The engine announces each end as it happens: the next track follows
            // within about a device buffer, not at the pump's next second.
            EXPECT_LT(framesToMs(*first - previousEnd), 50.0)
                << "before " << track.frequency << " Hz";
        }
        previousEnd = *first + length;
        // Past the track's last frames, not past the next one's first.
        searchFrom = previousEnd + kFramesPerMs;
    }
    EXPECT_FALSE(firstSoundFrame(capture, kSound, searchFrom)) << "a fourth track";
}

// Regression: PlayCurrent frees the playing sound and plays the current entry again on
// a new channel; had the old channel's end been taken for the new one's, the list would
// have skipped on to the next track at once.
TEST_F(PlayListTest, PlayCurrentWhilePlayingRestartsTheTrackAndSkipsNothing) {
    addTracks({{330.0, 0.6}, {550.0, 0.3}, {770.0, 0.3}});
    const std::size_t start = mark();
    m_player->PlayList();
    runLoop(250);
    m_player->PlayCurrent();
    ASSERT_TRUE(m_player->IsPlaying());
    ASSERT_TRUE(waitForTheEnd()) << "the list never ended";

    const std::vector<HeardTone> heard = heardTones(recordedSince(start));
    ASSERT_EQ(heard.size(), 3u);
    // Stretches are counted in whole windows: up to two of them are lost at its ends.
    // The first track: its first quarter second, then all of it again.
    EXPECT_NEAR(heard[0].frequency, 330.0, 20.0);
    EXPECT_GT(heard[0].milliseconds, 700.0);
    EXPECT_LT(heard[0].milliseconds, 1000.0);
    EXPECT_NEAR(heard[1].frequency, 550.0, 20.0);
    EXPECT_NEAR(heard[1].milliseconds, 260.0, 60.0);
    EXPECT_NEAR(heard[2].frequency, 770.0, 20.0);
    EXPECT_NEAR(heard[2].milliseconds, 260.0, 60.0);
}

} // namespace
} // namespace audio::testing
