#include "audio/player/c_audio_play.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

enum class LoadKind { whole, stream, none };

// Only the text after the last '.' counts, exactly as written: "Wav" and "MP3" are not
// tried, and a path without a '.' is its own extension (so "wav" alone is tried whole).
LoadKind loadKindOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    if (extension == "ogg" || extension == "mp3") {
        return LoadKind::stream;
    }
    if (extension == "wav") {
        return LoadKind::whole;
    }
    return LoadKind::none;
}

} // namespace

CAudioPlay::CAudioPlay(audio::SoundEngine& engine, const audio::OwnerThread& owner,
                       audio::ChannelEndCallback onChannelEnd)
    : m_engine(engine)
    , m_owner(owner)
    , m_onChannelEnd(std::move(onChannelEnd)) {}

CAudioPlay::~CAudioPlay() {
    // From another thread the engine cannot be touched; closing it frees the sound.
    if (m_owner.admits("IAudioPlay::~IAudioPlay")) {
        ReleaseSound();
    }
}

void CAudioPlay::Play(const char* path) {
    if (!m_owner.admits("IAudioPlay::Play")) {
        return;
    }
    Stop();
    if (LoadFile(path) && sound != 0) {
        startPlayback();
    }
}

void CAudioPlay::PlayCurrent() {
    if (!m_owner.admits("IAudioPlay::PlayCurrent")) {
        return;
    }
    if (LoadCurrent() && sound != 0) {
        startPlayback();
    }
}

void CAudioPlay::Stop() {
    if (!m_owner.admits("IAudioPlay::Stop")) {
        return;
    }
    playing = false;
    if (channel != 0) {
        m_engine.stopChannel(channel);
    }
}

void CAudioPlay::Pause() {
    if (!m_owner.admits("IAudioPlay::Pause")) {
        return;
    }
    if (channel != 0) {
        m_engine.setChannelPaused(channel, true);
    }
}

void CAudioPlay::Resume() {
    if (!m_owner.admits("IAudioPlay::Resume")) {
        return;
    }
    if (channel != 0) {
        m_engine.setChannelPaused(channel, false);
    }
}

std::int32_t CAudioPlay::GetVolume() {
    if (!m_owner.admits("IAudioPlay::GetVolume")) {
        return 0;
    }
    return volume;
}

void CAudioPlay::SetVolume(std::int32_t percent) {
    if (!m_owner.admits("IAudioPlay::SetVolume")) {
        return;
    }
    volume = percent;
    if (channel != 0) {
        applyVolume();
    }
}

bool CAudioPlay::IsPlaying() {
    if (!m_owner.admits("IAudioPlay::IsPlaying")) {
        return false;
    }
    return playing;
}

void CAudioPlay::PlayList() {
    if (!m_owner.admits("IAudioPlay::PlayList")) {
        return;
    }
    PlayCurrent();
}

void CAudioPlay::SetPosition(std::uint32_t milliseconds) {
    if (!m_owner.admits("IAudioPlay::SetPosition")) {
        return;
    }
    if (channel != 0) {
        m_engine.setChannelPosition(channel, milliseconds);
    }
}

std::uint32_t CAudioPlay::GetPosition() {
    if (!m_owner.admits("IAudioPlay::GetPosition")) {
        return 0;
    }
    std::uint32_t milliseconds = 0;
    if (channel == 0 ||
        m_engine.channelPosition(channel, milliseconds) != audio::EngineResult::ok) {
        return 0;
    }
    return milliseconds;
}

std::uint32_t CAudioPlay::GetLength() {
    if (!m_owner.admits("IAudioPlay::GetLength")) {
        return 0;
    }
    std::uint32_t milliseconds = 0;
    if (sound == 0 || m_engine.soundLength(sound, milliseconds) != audio::EngineResult::ok) {
        return 0;
    }
    return milliseconds;
}

void CAudioPlay::SetLoop(bool enabled) {
    if (!m_owner.admits("IAudioPlay::SetLoop")) {
        return;
    }
    loop = enabled;
}

std::int32_t CAudioPlay::GetLoop() {
    if (!m_owner.admits("IAudioPlay::GetLoop")) {
        return 0;
    }
    return loop ? 1 : 0;
}

void CAudioPlay::Next() {
    if (!m_owner.admits("IAudioPlay::Next")) {
        return;
    }
    const auto count = static_cast<std::int64_t>(playList.count());
    if (count == 0) {
        Stop();
        return;
    }
    if (currentIndex == -1) {
        return;
    }
    // The last entry wraps only with loop on; an index that RemoveFile left past the
    // end is not "the last" and comes back into range through the modulo.
    if (currentIndex == count - 1 && !loop) {
        return;
    }
    currentIndex = static_cast<std::int32_t>((currentIndex + 1) % count);
    PlayCurrent();
}

void CAudioPlay::Previous() {
    if (!m_owner.admits("IAudioPlay::Previous")) {
        return;
    }
    const auto count = static_cast<std::int64_t>(playList.count());
    if (count == 1) {
        Stop();
        return;
    }
    if (count == 0 || currentIndex == -1) {
        return;
    }
    // From the first entry to the last, whatever the loop flag says.
    currentIndex = static_cast<std::int32_t>((currentIndex + count - 1) % count);
    PlayCurrent();
}

void CAudioPlay::AddFile(const char* path) {
    if (!m_owner.admits("IAudioPlay::AddFile")) {
        return;
    }
    if (playList.add(path) && currentIndex == -1) {
        currentIndex = 0;
    }
}

void CAudioPlay::RemoveFile(const char* path) {
    if (!m_owner.admits("IAudioPlay::RemoveFile")) {
        return;
    }
    playList.removeAll(path);
}

bool CAudioPlay::LoadCurrent() {
    if (!m_owner.admits("CAudioPlay::LoadCurrent")) {
        return false;
    }
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= playList.count()) {
        return false;
    }
    return LoadFile(playList.entry(static_cast<std::size_t>(currentIndex)));
}

bool CAudioPlay::LoadFile(const char* path) {
    if (!m_owner.admits("CAudioPlay::LoadFile")) {
        return false;
    }
    ReleaseSound();
    if (path == nullptr) {
        return false;
    }
    switch (loadKindOf(path)) {
    case LoadKind::whole:
        m_engine.createSound(path, sound);
        break;
    case LoadKind::stream:
        m_engine.createStream(path, sound);
        break;
    case LoadKind::none:
        break;
    }
    return sound != 0;
}

void CAudioPlay::ReleaseSound() {
    if (!m_owner.admits("CAudioPlay::ReleaseSound")) {
        return;
    }
    if (sound != 0) {
        m_engine.releaseSound(sound);
        sound = 0;
    }
}

void CAudioPlay::startPlayback() {
    // Started paused and let go once its volume is set: the engine mixes on its own
    // thread, and a channel started at once was heard at full level for a buffer or so
    // before a low (or zero) volume reached it.
    m_engine.playSound(sound, true, channel);
    if (channel != 0) {
        applyVolume();
        m_engine.setChannelEndCallback(channel, m_onChannelEnd);
        m_engine.setChannelPaused(channel, false);
        playing = true;
    }
}

void CAudioPlay::applyVolume() {
    // Not clamped here: hosts may pass any percent, and the engine bounds the gain.
    m_engine.setChannelVolume(channel, static_cast<float>(volume) * 0.01f);
}
