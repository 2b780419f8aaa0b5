/*
 * Drives one play list from the Qt event loop. start makes the player, adds the files, starts the
 * list and filters every event of the application. Looks come from the timer and the filter; each
 * hands the player's state to m_watch, and report turns its answer into a track line, a position
 * line or finish. finish ends the timer, filter and player, then the loop.
 */
#include "list_player.h"

#include <cstdio>
#include <utility>

#include <QCoreApplication>

#include "platform/terminal_text.h"

namespace audio_play {
namespace {

// m:ss, minutes as many as it takes.
std::string clockText(std::uint32_t milliseconds) {
    // 125400 ms gives 125 s, printed as "2:05".
    const std::uint32_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

std::string printable(const std::string& path) {
    return platform::terminalSafe(path, platform::LineBreaks::Replace);
}

PlayerLook lookAt(IAudioPlay& player) {
    return {player.IsPlaying(), player.GetLength(), player.GetPosition()};
}

} // namespace

ListPlayer::ListPlayer(ListOptions options, const std::atomic<bool>& stopRequested)
    : m_options(std::move(options))
    , m_stopRequested(stopRequested)
    , m_watch(m_options.files.size(), m_options.loop) {
    // The timer starts only once start has a player.
    m_lookTimer.setInterval(kLookPeriod);
    QObject::connect(&m_lookTimer, &QTimer::timeout, [this] { look(); });
}

ListPlayer::~ListPlayer() {
    DeleteAudioPlay(&m_player);
}

void ListPlayer::start() {
    m_player = CreateAudioPlay();
    if (m_player == nullptr) {
        std::fprintf(stderr, "audio-play: the audio library made no player\n");
        finish(kExitFailed);
        return;
    }
    for (const std::string& file : m_options.files) {
        m_player->AddFile(file.c_str());
    }
    m_player->SetLoop(m_options.loop);
    m_player->SetVolume(m_options.volume);
    m_player->PlayList();
    // From here on each event delivered anywhere brings a look.
    QCoreApplication::instance()->installEventFilter(this);
    const PlayerLook now = lookAt(*m_player);
    // The first look names track 1 at once.
    report(m_watch.first(now), now);
    // report may already have called finish, which leaves no player to time.
    if (m_player != nullptr) {
        m_lookTimer.start();
    }
}

bool ListPlayer::eventFilter(QObject* receiver, QEvent* /*event*/) {
    // Skips its own queued calls, which would otherwise queue a look each without end, and the
    // timer, which looks already.
    if (receiver != this && receiver != &m_lookTimer) {
        // The direct look sees the player before the event is handled; the queued one runs after
        // the handler has returned.
        QMetaObject::invokeMethod(this, &ListPlayer::look, Qt::QueuedConnection);
        look();
    }
    // Every event still reaches its receiver.
    return false;
}

void ListPlayer::look() {
    if (m_player == nullptr) {
        return; // the list has ended; a look was still queued
    }
    // A reader of standard output that went away stops the list as Ctrl-C does.
    if (m_stopRequested.load() || std::ferror(stdout) != 0) {
        finish(kExitDone);
        return;
    }
    const PlayerLook now = lookAt(*m_player);
    report(m_watch.next(now), now);
}

void ListPlayer::report(WatchEvent event, const PlayerLook& now) {
    const std::size_t track = m_watch.track();
    switch (event) {
    case WatchEvent::None:
        printPosition(now.positionMs, now.lengthMs);
        return;
    case WatchEvent::TrackStarted:
        std::printf("track %zu/%zu: %s\n", track + 1, m_watch.trackCount(),
                    printable(m_options.files[track]).c_str());
        // A new track prints from 0:00 again, whatever second the last one reached.
        m_printedSecond = -1;
        printPosition(now.positionMs, now.lengthMs);
        return;
    case WatchEvent::ListFinished:
        finish(kExitDone);
        return;
    case WatchEvent::TrackRefused:
        std::fprintf(stderr,
                     "audio-play: track %zu/%zu '%s' could not be played: the library plays "
                     "readable wav, mp3 and ogg files, named with those extensions in lower "
                     "case\n",
                     track + 1, m_watch.trackCount(), printable(m_options.files[track]).c_str());
        finish(kExitFailed);
        return;
    }
}

// About once a second: whenever the track's position reaches a new whole second.
void ListPlayer::printPosition(std::uint32_t positionMs, std::uint32_t lengthMs) {
    // 1999 ms and 1000 ms are both second 1 and print once; 2000 ms prints the next line.
    const std::int64_t second = positionMs / 1000;
    if (second <= m_printedSecond) {
        return;
    }
    m_printedSecond = second;
    std::printf("  %s / %s\n", clockText(positionMs).c_str(), clockText(lengthMs).c_str());
}

void ListPlayer::finish(int exitCode) {
    // Timer and filter go first so that no new look is made; looks already queued return at once.
    m_lookTimer.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_player != nullptr) {
        m_player->Stop();
        DeleteAudioPlay(&m_player);
    }
    QCoreApplication::exit(exitCode);
}

} // namespace audio_play
