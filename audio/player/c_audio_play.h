#pragma once

// One player behind the IAudioPlay interface: a play list, a volume, a loop flag, at
// most one loaded sound and the channel of its last play, all on a sound engine shared
// with the other players of the process.
//
// Threads: every call, the destructor included, belongs on the engine's thread (see
// SoundEngine), the owner thread handed in. A call from any other thread is refused:
// it changes nothing and answers as a player holding nothing would (false, 0), and the
// destructor leaves the sound to the engine. The end callback handed in is registered
// on every channel a play obtains; the engine calls it from inside its update().

#include "audio/engine/sound_engine.h"
#include "audio/include/audio_play.h"
#include "audio/player/owner_thread.h"
#include "audio/player/play_list.h"

#include <cstdint>

class CAudioPlay : public IAudioPlay {
public:
    // engine and owner must outlive the player. onChannelEnd is what the engine calls
    // when a channel of this player's plays to its end.
    CAudioPlay(audio::SoundEngine& engine, const audio::OwnerThread& owner,
               audio::ChannelEndCallback onChannelEnd);
    // Releases the sound, which ends its channel without an end report; does not stop
    // the channel by a call of its own.
    ~CAudioPlay() override;
    CAudioPlay(const CAudioPlay&) = delete;
    CAudioPlay& operator=(const CAudioPlay&) = delete;

    void Play(const char* path) override;
    void PlayCurrent() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    std::int32_t GetVolume() override;
    void SetVolume(std::int32_t percent) override;
    bool IsPlaying() override;
    void PlayList() override;
    void SetPosition(std::uint32_t milliseconds) override;
    std::uint32_t GetPosition() override;
    std::uint32_t GetLength() override;
    void SetLoop(bool loop) override;
    std::int32_t GetLoop() override;
    void Next() override;
    void Previous() override;
    void AddFile(const char* path) override;
    void RemoveFile(const char* path) override;

    // Loads the current entry: false when there is none (index -1 or past the end) or
    // it does not load.
    virtual bool LoadCurrent();
    // Releases the loaded sound, then loads path by its extension, the text after the
    // last '.' (the whole path when it has none), matched case-sensitively: "wav" is
    // decoded whole, "mp3" and "ogg" are streamed, anything else is not tried. True
    // when a sound is loaded afterwards.
    virtual bool LoadFile(const char* path);
    // Frees the loaded sound, if any.
    virtual void ReleaseSound();

    // The channel of the last successful play (0: none); kept after Stop and stale
    // then, so the engine refuses it.
    audio::ChannelHandle heldChannel() const { return channel; }

private:
    // The common end of Play and PlayCurrent once a sound is loaded.
    void startPlayback();
    void applyVolume();

    audio::SoundEngine& m_engine;
    const audio::OwnerThread& m_owner;
    audio::ChannelEndCallback m_onChannelEnd;

    // What a player is: its play list, where it stands in it, and what it plays.
    audio::PlayList playList;
    std::int32_t currentIndex = -1; // -1: no current entry; may point past the end
    bool playing = false;           // from a start of playback until Stop
    std::int32_t volume = 50;       // percent, not clamped
    bool loop = false;              // whether Next wraps from the last entry
    audio::SoundHandle sound = 0;
    audio::ChannelHandle channel = 0;
};
