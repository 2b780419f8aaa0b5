#pragma once

// Which track of a play list a player is on, worked out from what the player answers:
// its interface tells whether it plays, the loaded file's length and the position, but
// not the index of the current entry.

#include <cstddef>
#include <cstdint>

namespace audio_play {

// One look at the player, all three answers taken together.
struct PlayerLook {
    bool playing = false;
    std::uint32_t lengthMs = 0;   // the loaded file's length; 0 when nothing is loaded
    std::uint32_t positionMs = 0; // 0 once the engine freed the ended track's channel
};

enum class WatchEvent {
    None,         // still on the same track
    TrackStarted, // track() has begun
    ListFinished, // the last entry played to its end and the list stopped
    TrackRefused, // the player could not play track(): the list stopped there
};

// Follows a player through its play list as it moves on by itself.
//
// A new track shows as a change of length, or as the position rising again after it
// fell back: a track's channel keeps its last position after its end until the engine
// frees it, reads 0 from then on, and a new one starts from 0. Two tracks of the same
// length are told apart only when a look falls between the first one's channel being
// freed and the second one's first frames: looks must come often, and best right
// after the engine's update that frees ended channels (see ListPlayer).
//
// When the player stops playing: a loaded file (a length) after the last entry
// without loop means the list is done; no file loaded means the next entry could
// not be loaded; a file loaded anywhere else means it could not be started.
class TrackWatch {
public:
    // trackCount >= 1 entries; loop as given to the player.
    TrackWatch(std::size_t trackCount, bool loop);

    // The look right after the list was started: TrackStarted for the first entry, or
    // TrackRefused when it did not start.
    WatchEvent first(const PlayerLook& look);
    // Every later look, until an event other than None and TrackStarted: the watch
    // is then done with the list.
    WatchEvent next(const PlayerLook& look);

    // Index of the track the last event was about (0 based).
    std::size_t track() const { return m_track; }
    std::size_t trackCount() const { return m_trackCount; }

private:
    WatchEvent stopped(const PlayerLook& look);
    WatchEvent started(const PlayerLook& look);

    std::size_t m_trackCount;
    bool m_loop;
    std::size_t m_track = 0;
    std::uint32_t m_lengthMs = 0;
    std::uint32_t m_positionMs = 0;
    bool m_fellBack = false; // the position went back since the track started
};

} // namespace audio_play
