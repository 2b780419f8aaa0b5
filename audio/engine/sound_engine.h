#pragma once

// What a player needs of a sound engine: sounds made from files, played on channels
// the engine picks, and a report when a channel plays to its end.
//
// Threads: every function is called on one thread, the player's. End reports are made
// only from inside update(), on that thread, so a callback may call back into the
// engine. An engine mixes on a thread of its own; that is its business, except that it
// says from there, through the end notifier, when update() has a report to deliver.
//
// Handles are never handed out twice. A stale or unknown handle is refused with
// EngineResult::invalidHandle and changes nothing.

#include <cstdint>
#include <functional>
#include <string>

namespace audio {

using SoundHandle = std::uint64_t;   // 0 is no sound
using ChannelHandle = std::uint64_t; // 0 is no channel

enum class EngineResult {
    ok,
    notInitialised, // init() has not succeeded, or close() has run
    alreadyInitialised,
    invalidHandle, // unknown, released or stopped
    fileNotFound,
    unreadableFile,    // cannot be opened or read, empty, truncated
    unsupportedFormat, // readable, but not audio the engine decodes
    noFreeChannel,     // every channel is busy
    outputUnavailable, // no output could be opened, not even a silent one
    silentOutput,      // init() only: no sound device opened; the engine works, unheard
};

// A short English name of a result, for messages.
const char* engineResultName(EngineResult result);

// Called once, for a channel that played to its end: not for one stopped, or whose
// sound was released.
using ChannelEndCallback = std::function<void(ChannelHandle channel)>;

// Called as soon as a channel has played to its end, on whatever thread the engine
// mixes on, so that its host calls update() then rather than at its next poll. It must
// return at once: no lock held long, no allocation, no call into the engine.
using EndNotifier = std::function<void()>;

class SoundEngine {
public:
    virtual ~SoundEngine() = default;

    // What to call when a channel ends (null: nothing). Set it while the engine is
    // closed, before init() or after close(); it stays until it is set again.
    virtual void setEndNotifier(EndNotifier notifier) = 0;
    // Opens the output with at most maxChannels channels playing at once.
    virtual EngineResult init(int maxChannels) = 0;
    // Delivers the end reports of channels that ended since the last call.
    virtual EngineResult update() = 0;

    // A sound decoded whole into memory (long files are streamed past a size cap).
    virtual EngineResult createSound(const std::string& path, SoundHandle& sound) = 0;
    // A sound decoded while it plays. sound is 0 on any failure.
    virtual EngineResult createStream(const std::string& path, SoundHandle& sound) = 0;
    // Stops the sound's channels (without end reports) and frees it.
    virtual EngineResult releaseSound(SoundHandle sound) = 0;
    virtual EngineResult soundLength(SoundHandle sound, std::uint32_t& milliseconds) = 0;

    // Plays the sound from its start on a free channel. channel is 0 on any failure.
    virtual EngineResult playSound(SoundHandle sound, bool paused, ChannelHandle& channel) = 0;
    // Ends the channel without an end report; its handle is stale afterwards.
    virtual EngineResult stopChannel(ChannelHandle channel) = 0;
    virtual EngineResult setChannelPaused(ChannelHandle channel, bool paused) = 0;
    // Gain 1.0 is full level; the engine clamps it to [0, 1].
    virtual EngineResult setChannelVolume(ChannelHandle channel, float volume) = 0;
    virtual EngineResult setChannelPosition(ChannelHandle channel, std::uint32_t milliseconds) = 0;
    virtual EngineResult channelPosition(ChannelHandle channel, std::uint32_t& milliseconds) = 0;
    virtual EngineResult setChannelEndCallback(ChannelHandle channel,
                                               ChannelEndCallback callback) = 0;

    // Stops everything, frees every sound and closes the output. Later calls answer
    // notInitialised; init() may open it again.
    virtual EngineResult close() = 0;
};

} // namespace audio
