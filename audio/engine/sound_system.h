#pragma once

// The engine that plays through the system's sound output: decodes with libsndfile,
// mixes its channels itself and hands the mix to SDL's audio device, falling back to
// SDL's silent driver when there is no device.

#include "audio/engine/sound_engine.h"

#include <memory>

namespace audio {

class SoundSystem final : public SoundEngine {
public:
    SoundSystem();
    ~SoundSystem() override;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    EngineResult init(int maxChannels) override;
    EngineResult update() override;
    EngineResult createSound(const std::string& path, SoundHandle& sound) override;
    EngineResult createStream(const std::string& path, SoundHandle& sound) override;
    EngineResult releaseSound(SoundHandle sound) override;
    EngineResult soundLength(SoundHandle sound, std::uint32_t& milliseconds) override;
    EngineResult playSound(SoundHandle sound, bool paused, ChannelHandle& channel) override;
    EngineResult stopChannel(ChannelHandle channel) override;
    EngineResult setChannelPaused(ChannelHandle channel, bool paused) override;
    EngineResult setChannelVolume(ChannelHandle channel, float volume) override;
    EngineResult setChannelPosition(ChannelHandle channel, std::uint32_t milliseconds) override;
    EngineResult channelPosition(ChannelHandle channel, std::uint32_t& milliseconds) override;
    EngineResult setChannelEndCallback(ChannelHandle channel, ChannelEndCallback callback) override;
    EngineResult close() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace audio
