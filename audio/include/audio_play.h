#pragma once

// Audio: plays wav, mp3 and ogg files, one at a time or from a play list that moves on
// by itself at the end of each track.
//
// A host makes players with CreateAudioPlay and ends them with DeleteAudioPlay. All
// players of a process share one sound engine (32 channels) and one hidden object on
// the thread of the first CreateAudioPlay. That object runs the engine from the Qt
// event loop of that thread, so a play list moves on as each track ends (within a few
// hundredths of a second), but only while the loop runs. Call every operation on that
// thread: a call from any other thread is refused. It changes nothing, answers as a
// player holding nothing would (false, 0, null; the caller's pointer stays as it was)
// and writes a line to standard error.
//
// Paths are NUL-terminated UTF-8 file names. Extensions are matched case-sensitively:
// "wav" is loaded whole, "mp3" and "ogg" are streamed; anything else never plays.
// Nothing here throws or shows anything unless the sound engine cannot start or no
// sound device opens.
//
// The engine writes to the system's sound device. Without one it plays into nothing and
// never fails, and the first CreateAudioPlay says so once: a message box in a
// QApplication on its thread, else a line on standard error. SDL's audio drivers
// decide where sound goes (SDL_AUDIODRIVER).

#include <cstdint>

#if defined(AUDIO_BUILDING)
#define AUDIO_EXPORT __attribute__((visibility("default")))
#else
#define AUDIO_EXPORT
#endif

// One player: a play list, a volume, a loop flag and at most one loaded file. Slot
// order is part of the interface: hosts call through the table.
struct AUDIO_EXPORT IAudioPlay {
    virtual ~IAudioPlay() = default;

    // Stops, loads the file and plays it. The play list is not touched.
    virtual void Play(const char* path) = 0;
    // Loads the current play-list entry and plays it, without stopping first.
    virtual void PlayCurrent() = 0;
    // Stops playback. The file stays loaded; a stopped track never moves the list on.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Volume in percent of full level, as last set (50 at first). Levels above 100 play
    // at full level and below 0 are silent.
    virtual std::int32_t GetVolume() = 0;
    virtual void SetVolume(std::int32_t percent) = 0;
    // True from a start of playback until Stop; a paused player is still playing.
    virtual bool IsPlaying() = 0;
    // The same as PlayCurrent.
    virtual void PlayList() = 0;
    // Position in the playing file, in milliseconds. Without a played file: 0.
    virtual void SetPosition(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t GetPosition() = 0;
    // Length of the loaded file in milliseconds; 0 without one.
    virtual std::uint32_t GetLength() = 0;
    // Whether Next wraps from the last entry to the first. GetLoop answers 0 or 1.
    virtual void SetLoop(bool loop) = 0;
    virtual std::int32_t GetLoop() = 0;
    // Move through the play list and play; from the first entry Previous wraps to the
    // last whatever the loop flag says.
    virtual void Next() = 0;
    virtual void Previous() = 0;
    // Appends a file to the play list; the first one becomes current. Paths of 512 bytes
    // or more are refused (nothing is added).
    virtual void AddFile(const char* path) = 0;
    // Removes every entry equal to the path, byte for byte. The current index stays as
    // it is, even past the end; Next brings it back into range.
    virtual void RemoveFile(const char* path) = 0;
};

extern "C" {
// A new player (volume 50, loop off, empty list). The first call starts the engine.
AUDIO_EXPORT IAudioPlay* CreateAudioPlay();
// Destroys *player and sets it to null; a null *player (or a null address) is ignored.
AUDIO_EXPORT void DeleteAudioPlay(IAudioPlay** player);
}
