/*
 * Works out the player's position in the list from its looks. next() takes a new length, or a
 * position rising after it fell back, as a new track. Otherwise it only records the position.
 * started() resets the per-track state, and stopped() decides between the end of the list and a
 * refusal.
 */
#include "track_watch.h"

namespace audio_play {

TrackWatch::TrackWatch(std::size_t trackCount, bool loop)
    : m_trackCount(trackCount)
    , m_loop(loop) {}

WatchEvent TrackWatch::first(const PlayerLook& look) {
    m_track = 0;
    return look.playing ? started(look) : WatchEvent::TrackRefused;
}

WatchEvent TrackWatch::next(const PlayerLook& look) {
    if (!look.playing) {
        return stopped(look);
    }
    // A zero length is not taken as a new track.
    const bool otherLength = look.lengthMs > 0 && look.lengthMs != m_lengthMs;
    const bool risingAgain = m_fellBack && look.positionMs > m_positionMs;
    if (otherLength || risingAgain) {
        // The modulo wraps to 0 after the last entry; with one entry the index stays 0 on every
        // pass.
        m_track = (m_track + 1) % m_trackCount;
        return started(look);
    }
    if (look.positionMs < m_positionMs) {
        m_fellBack = true;
    }
    // After a fall, the low position is kept, so any later rise, even to 20 from 0, counts as the
    // next track.
    m_positionMs = look.positionMs;
    return WatchEvent::None;
}

WatchEvent TrackWatch::started(const PlayerLook& look) {
    m_lengthMs = look.lengthMs;
    m_positionMs = look.positionMs;
    m_fellBack = false;
    return WatchEvent::TrackStarted;
}

WatchEvent TrackWatch::stopped(const PlayerLook& look) {
    // At its end a play list keeps its last file loaded; a file it failed to load
    // leaves nothing loaded.
    if (look.lengthMs > 0 && !m_loop && m_track + 1 == m_trackCount) {
        return WatchEvent::ListFinished;
    }
    // A refusal concerns the entry after the current one: from track 1 of 2 with loop, it wraps to
    // 0.
    m_track = (m_track + 1) % m_trackCount;
    return WatchEvent::TrackRefused;
}

} // namespace audio_play
