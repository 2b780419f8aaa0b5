#pragma once

// The hidden object of the players of a process: it lives on the thread of the first
// CreateAudioPlay, pumps the engine once a second from that thread's Qt event loop,
// and brings end-of-track notices back to the loop as posted events, so a player
// starts its next track after the engine's update has returned, never inside it.

#include "audio/engine/sound_engine.h"
#include "audio/player/end_of_track_poster.h"
#include "audio/player/player_registry.h"

#include <QObject>
#include <QTimer>

namespace audio {

class EnginePump final : public QObject, public EndOfTrackPoster {
public:
    // The engine's update runs this often; a play list moves on up to this long after
    // a track ends.
    static constexpr int kUpdateMilliseconds = 1000;

    // engine and registry must outlive the pump. Made on the thread it serves.
    EnginePump(SoundEngine& engine, PlayerRegistry& registry);

    // Starts the timer. Needs the pump's thread to have an event dispatcher (for the
    // main thread: a QCoreApplication); call it on that thread.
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
};

} // namespace audio
