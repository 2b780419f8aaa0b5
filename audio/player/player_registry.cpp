/*
 * Keeps the live players as id and pointer pairs. create gives each player a callback into
 * onChannelEnd, which posts the id of the playing holder of the ended channel. handleEndOfTrack
 * later looks that id up again, so a player destroyed between the report and the notice is
 * skipped.
 */
#include "audio/player/player_registry.h"

#include <algorithm>

namespace audio {

PlayerRegistry::PlayerRegistry(SoundEngine& engine, TraceLog& trace)
    : m_engine(engine)
    , m_owner(trace) {}

CAudioPlay* PlayerRegistry::create() {
    if (!m_owner.admits("CreateAudioPlay")) {
        return nullptr;
    }
    auto* player =
        new CAudioPlay(m_engine, m_owner, [this](ChannelHandle channel) { onChannelEnd(channel); });
    try {
        // Ids are pre-incremented from 0, so the first is 1 and 0 is left free to mean "not
        // listed" in idOf.
        m_entries.push_back({++m_lastId, player});
    } catch (...) {
        // If the push_back throws, the new player is freed before the exception goes on.
        delete player;
        throw;
    }
    return player;
}

void PlayerRegistry::destroy(IAudioPlay** player) {
    if (!m_owner.admits("DeleteAudioPlay") || player == nullptr) {
        return;
    }
    const auto listed =
        std::find_if(m_entries.begin(), m_entries.end(), [player](const Entry& entry) {
            return static_cast<IAudioPlay*>(entry.player) == *player;
        });
    if (listed != m_entries.end()) {
        m_entries.erase(listed);
    }
    if (*player != nullptr) {
        delete *player;
        *player = nullptr;
    }
}

void PlayerRegistry::onChannelEnd(ChannelHandle channel) {
    for (const Entry& entry : m_entries) {
        // Only a player still marked playing counts; the first match posts and ends the search, so
        // one report yields at most one notice.
        if (entry.player->heldChannel() == channel && entry.player->IsPlaying()) {
            if (m_poster != nullptr) {
                m_poster->postEndOfTrack(entry.id);
            }
            return;
        }
    }
}

void PlayerRegistry::handleEndOfTrack(PlayerId id) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [id](const Entry& entry) { return entry.id == id; });
    if (found == m_entries.end()) {
        return;
    }
    CAudioPlay* player = found->player;
    // Stop clears the playing flag first, so when Next does not move (the last entry without loop)
    // the player ends stopped rather than still answering that it plays.
    player->Stop();
    player->Next();
}

std::vector<CAudioPlay*> PlayerRegistry::players() const {
    std::vector<CAudioPlay*> listed;
    listed.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        listed.push_back(entry.player);
    }
    return listed;
}

PlayerId PlayerRegistry::idOf(const IAudioPlay* player) const {
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [player](const Entry& entry) {
            return static_cast<const IAudioPlay*>(entry.player) == player;
        });
    return found == m_entries.end() ? 0 : found->id;
}

} // namespace audio
