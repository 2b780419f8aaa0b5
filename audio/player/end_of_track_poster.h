#pragma once

// How a play list hears that its track ended: the engine's end report arrives inside
// its update(), where a player must not start its next track; the notice is posted
// and handled later, on the same thread, by PlayerRegistry::handleEndOfTrack.

#include <cstdint>

namespace audio {

// Stays with its player for the process's life; never given to another player.
using PlayerId = std::uint64_t;

class EndOfTrackPoster {
public:
    virtual ~EndOfTrackPoster() = default;

    // Called on the engine's thread from inside SoundEngine::update(). Queues the
    // notice and returns at once; it must not call into the player or the engine.
    virtual void postEndOfTrack(PlayerId player) = 0;
};

} // namespace audio
