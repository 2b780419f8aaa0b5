#pragma once

// The live players of a process, in creation order, each with an id that is never
// reused, and what happens between them when a channel plays to its end.
//
// Threads: one, the engine's thread (see SoundEngine), which is the thread that made
// the registry. No call is locked; create and destroy, as every call of the players,
// refuse any other thread (see OwnerThread).

#include "audio/engine/sound_engine.h"
#include "audio/player/c_audio_play.h"
#include "audio/player/end_of_track_poster.h"
#include "audio/player/owner_thread.h"
#include "audio/trace/trace_log.h"

#include <vector>

namespace audio {

class PlayerRegistry {
public:
    // engine must outlive the registry and every player it made; trace must outlive
    // the registry. The constructing thread is the one the players serve.
    PlayerRegistry(SoundEngine& engine, TraceLog& trace);
    PlayerRegistry(const PlayerRegistry&) = delete;
    PlayerRegistry& operator=(const PlayerRegistry&) = delete;

    // Where end-of-track notices go; null (the start) drops them. poster must stay
    // alive until it is replaced.
    void setEndOfTrackPoster(EndOfTrackPoster* poster) { m_poster = poster; }

    // A new player on the engine, appended; owned by the caller, who ends it with
    // destroy(). Null from another thread than the registry's. Throws std::bad_alloc.
    CAudioPlay* create();
    // Removes the first entry equal to *player, then destroys *player (also one that
    // was never listed) and nulls it. A null address or a null *player is ignored, and
    // so is a call from another thread than the registry's.
    void destroy(IAudioPlay** player);

    // The end report of the engine: the first player holding channel that is playing
    // gets an end-of-track notice by its id. A player that was stopped holds a channel
    // that ended without a report, so a stopped track never moves its list on.
    void onChannelEnd(ChannelHandle channel);
    // A notice comes back: the player, if it still lives, stops and moves to the next
    // entry. An id whose player was destroyed in between is ignored.
    void handleEndOfTrack(PlayerId id);

    // The live players in creation order.
    std::vector<CAudioPlay*> players() const;
    // The id of a listed player; 0 for one that is not listed.
    PlayerId idOf(const IAudioPlay* player) const;

private:
    struct Entry {
        PlayerId id;
        CAudioPlay* player;
    };

    SoundEngine& m_engine;
    OwnerThread m_owner;
    EndOfTrackPoster* m_poster = nullptr;
    std::vector<Entry> m_entries;
    PlayerId m_lastId = 0;
};

} // namespace audio
