#pragma once

// Plays files as one play list through the audio library, from the Qt event loop of
// the thread that runs it, and says on standard output what it plays.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

#include "audio/include/audio_play.h"
#include "track_watch.h"

namespace audio_play {

struct ListOptions {
    std::vector<std::string> files; // at least one, each under 512 bytes
    bool loop = false;
    int volume = 50; // percent
};

// Exit codes the tool shares with its list.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;

// How often the player is asked where it is, for the position lines and the list's
// end; a track's start is caught by the looks between events (see ListPlayer).
inline constexpr std::chrono::milliseconds kLookPeriod{50};

// Looks at the player every kLookPeriod, and right before and right after each event
// that an object of the library gets. The engine's update (run by such an event) frees
// an ended track's channel, and the list moves on in an event posted from there: the
// look before the update sees the ended track's last position, the look queued after
// it sees the track gone before the next one starts, however short both tracks are
// and however soon the next one follows.
class ListPlayer : public QObject {
public:
    // stopRequested is set by another thread (a signal); it is read between looks.
    ListPlayer(ListOptions options, const std::atomic<bool>& stopRequested);
    // Deletes the player if the list has not ended yet.
    ~ListPlayer() override;
    ListPlayer(const ListPlayer&) = delete;
    ListPlayer& operator=(const ListPlayer&) = delete;

    // Makes the player and starts the list; call from the running event loop of the
    // thread the player belongs to. The loop is ended with QCoreApplication::exit:
    // kExitDone at the end of the list, once a stop was requested or standard output
    // can no longer be written (its reader went away), kExitFailed when
    // no player could be made or a track could not be played (one line on standard
    // error names it).
    void start();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void look();
    void report(WatchEvent event, const PlayerLook& now);
    void printPosition(std::uint32_t positionMs, std::uint32_t lengthMs);
    void finish(int exitCode);

    ListOptions m_options;
    const std::atomic<bool>& m_stopRequested;
    TrackWatch m_watch;
    IAudioPlay* m_player = nullptr;
    QTimer m_lookTimer;
    std::int64_t m_printedSecond = -1; // of the track's position, last printed
};

} // namespace audio_play
