#include "audio/engine/sound_system.h"

namespace audio {

struct SoundSystem::State {};

SoundSystem::SoundSystem()
    : m_state(std::make_unique<State>()) {}
SoundSystem::~SoundSystem() = default;

EngineResult SoundSystem::init(int) {
    return EngineResult::outputUnavailable;
}
EngineResult SoundSystem::update() {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::createSound(const std::string&, SoundHandle& sound) {
    sound = 0;
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::createStream(const std::string&, SoundHandle& sound) {
    sound = 0;
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::releaseSound(SoundHandle) {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::soundLength(SoundHandle, std::uint32_t& milliseconds) {
    milliseconds = 0;
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::playSound(SoundHandle, bool, ChannelHandle& channel) {
    channel = 0;
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::stopChannel(ChannelHandle) {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::setChannelPaused(ChannelHandle, bool) {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::setChannelVolume(ChannelHandle, float) {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::setChannelPosition(ChannelHandle, std::uint32_t) {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::channelPosition(ChannelHandle, std::uint32_t& milliseconds) {
    milliseconds = 0;
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::setChannelEndCallback(ChannelHandle, ChannelEndCallback) {
    return EngineResult::notInitialised;
}
EngineResult SoundSystem::close() {
    return EngineResult::notInitialised;
}

} // namespace audio
