#pragma once

// The engine that plays through the system's sound output: decodes with libsndfile,
// mixes its channels itself and hands the mix to SDL's audio device, falling back to
// SDL's silent driver when there is no device.

#include "audio/engine/sound_engine.h"

#include <cstddef>
#include <memory>

namespace audio {

struct SoundSystemOptions {
    // Bytes of float stereo frames a sound made by createSound may take in memory;
    // past it the sound is streamed (64 MB, about 3 minutes).
    std::size_t decodedSizeCap = 64u * 1024 * 1024;
};

// Threads: the SoundEngine calls come from one thread (see sound_engine.h). init()
// starts SDL's audio thread, which mixes, and a thread that decodes streams ahead;
// close() and the destructor stop both before freeing anything they use. At most one
// SoundSystem should be open at a time: SDL's audio subsystem is the process's.
//
// A channel that played to its end keeps its slot, and its handle answers, until
// update() reports it. A stream plays what its decoder got ahead; should it ever run
// dry, it is silent and its position waits for it.
class SoundSystem final : public SoundEngine {
public:
    explicit SoundSystem(SoundSystemOptions options = {});
    ~SoundSystem() override;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Called on SDL's audio thread, right after the mix in which a channel ended.
    void setEndNotifier(EndNotifier notifier) override;
    // maxChannels is clamped to [1, kMaxChannelLimit]. Answers ok, silentOutput (open,
    // but into SDL's silent driver: no sound device opened), alreadyInitialised, or
    // outputUnavailable when SDL has no audio at all.
    EngineResult init(int maxChannels) override;
    EngineResult update() override;
    EngineResult createSound(const std::string& path, SoundHandle& sound) override;
    EngineResult createStream(const std::string& path, SoundHandle& sound) override;
    EngineResult releaseSound(SoundHandle sound) override;
    EngineResult soundLength(SoundHandle sound, std::uint32_t& milliseconds) override;
    // A stream opens its file again for each play: a file gone since createStream is
    // refused then with the decoder's result.
    EngineResult playSound(SoundHandle sound, bool paused, ChannelHandle& channel) override;
    EngineResult stopChannel(ChannelHandle channel) override;
    EngineResult setChannelPaused(ChannelHandle channel, bool paused) override;
    EngineResult setChannelVolume(ChannelHandle channel, float volume) override;
    EngineResult setChannelPosition(ChannelHandle channel, std::uint32_t milliseconds) override;
    EngineResult channelPosition(ChannelHandle channel, std::uint32_t& milliseconds) override;
    EngineResult setChannelEndCallback(ChannelHandle channel, ChannelEndCallback callback) override;
    EngineResult close() override;

    static constexpr int kMaxChannelLimit = 1024;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace audio
