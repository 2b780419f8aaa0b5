#pragma once

// A stand-in for the sound engine that plays nothing and writes down every call, as
// text lines in order, so tests see exactly what a player asked for and with which
// arguments. Handles count up from 1 and are never reused, as the engine's are.

#include "audio/engine/sound_engine.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace audio::testing {

class RecordingEngine : public SoundEngine {
public:
    // What was asked, one line a call: "createSound a.wav", "playSound 1",
    // "setChannelVolume 1 0.5", ...
    std::vector<std::string> calls;
    // Files that do not load (the engine answers fileNotFound).
    std::set<std::string> missingFiles;
    // What init answers.
    EngineResult initAnswer = EngineResult::ok;
    // When set, playSound finds every channel busy.
    bool channelsBusy = false;
    // The gain of the last setChannelVolume, unrounded.
    float lastVolume = -1.0f;
    // What channelPosition and soundLength answer for a live handle.
    std::uint32_t positionAnswer = 1234;
    std::uint32_t lengthAnswer = 5678;

    // The channel plays to its end: the end notifier is called at once and the
    // channel's callback at the next update(). A stopped or released channel is
    // reported too when a test asks, as a misbehaving engine would, to show that
    // players do not take an old channel's end for their own.
    void finishChannel(ChannelHandle channel);
    ChannelHandle lastChannel() const { return m_lastChannel; }
    SoundHandle lastSound() const { return m_lastSound; }

    // Not written down: it is no request of a player's.
    void setEndNotifier(EndNotifier notifier) override { m_notifier = std::move(notifier); }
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
    EngineResult load(const char* how, const std::string& path, SoundHandle& sound);

    SoundHandle m_lastSound = 0;
    ChannelHandle m_lastChannel = 0;
    std::map<ChannelHandle, ChannelEndCallback> m_callbacks;
    std::vector<ChannelHandle> m_finished;
    EndNotifier m_notifier;
};

} // namespace audio::testing
