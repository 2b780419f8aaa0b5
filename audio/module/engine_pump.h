#pragma once

// The hidden object of the players of a process: it lives on the thread of the first
// CreateAudioPlay and runs the engine's update() from that thread's Qt event loop, as
// soon as the engine announces that a channel ended and, as a safety net, once a
// second. End-of-track notices come back to the loop as posted events, so a player
// starts its next track after the engine's update has returned, never inside it.

#include "audio/engine/sound_engine.h"
#include "audio/module/wake_signal.h"
#include "audio/player/end_of_track_poster.h"
#include "audio/player/player_registry.h"

#include <memory>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

namespace audio {

class EnginePump final : public QObject, public EndOfTrackPoster {
public:
    // The engine's update runs at least this often. A channel's end is handled sooner,
    // when the engine announces it through endNotifier().
    static constexpr int kUpdateMilliseconds = 1000;

    // engine and registry must outlive the pump. Made on the thread it serves.
    EnginePump(SoundEngine& engine, PlayerRegistry& registry);

    // For the engine's setEndNotifier: wakes the pump's thread, which then runs the
    // engine's update(). Safe on the engine's mixing thread; must not be called once
    // the pump is gone.
    EndNotifier endNotifier() const;

    // Starts the timer and the watch on the engine's announcements. Needs the pump's
    // thread to have an event dispatcher (for the main thread: a QCoreApplication);
    // call it on that thread.
    void start();

    // Called from inside the engine's update, on the pump's thread (any thread would
    // do: posting is safe everywhere). The notice is handled when the loop next runs.
    void postEndOfTrack(PlayerId player) override;

protected:
    bool event(QEvent* event) override;

private:
    SoundEngine& m_engine;
    PlayerRegistry& m_registry;
    QTimer m_timer;
    WakeSignal m_endAnnounced;
    std::unique_ptr<QSocketNotifier> m_endWatch; // from start() on
};

} // namespace audio
