/*
 * Fake audio engine that turns each call into one text line in calls, answers with fixed values a
 * test can set, and hands out sound and channel handles counting up from 1. Channel ends are
 * simulated: finishChannel queues a channel, and the next update runs the end callback registered
 * for it, so a test decides exactly when the code under test hears of an end.
 */
#include "audio/player/tests/recording_engine.h"

#include <sstream>

namespace audio::testing {
namespace {

// Formats a call and its handle as one line with a single space, in the form the tests compare
// against.
std::string line(const char* call, std::uint64_t handle) {
    return std::string(call) + " " + std::to_string(handle);
}

} // namespace

// If a notifier is set it is told at once; the end callback itself waits for update.
void RecordingEngine::finishChannel(ChannelHandle channel) {
    m_finished.push_back(channel);
    if (m_notifier) {
        m_notifier();
    }
}

EngineResult RecordingEngine::init(int maxChannels) {
    calls.push_back("init " + std::to_string(maxChannels));
    return initAnswer;
}

EngineResult RecordingEngine::update() {
    calls.push_back("update");
    std::vector<ChannelHandle> finished;
    // Swapped out before any callback runs, so a callback that finishes another channel queues it
    // for the next update rather than this one.
    finished.swap(m_finished);
    for (ChannelHandle channel : finished) {
        // Channels without a registered callback are skipped. Callbacks are never erased, so a
        // channel whose sound was already released still reports its end when finished.
        if (const auto callback = m_callbacks.find(channel); callback != m_callbacks.end()) {
            callback->second(channel);
        }
    }
    return EngineResult::ok;
}

EngineResult RecordingEngine::load(const char* how, const std::string& path, SoundHandle& sound) {
    calls.push_back(std::string(how) + " " + path);
    // A missing file answers 0 and fileNotFound without using up a handle. Otherwise createSound
    // and createStream share one counter, so the first sound loaded is 1.
    if (missingFiles.contains(path)) {
        sound = 0;
        return EngineResult::fileNotFound;
    }
    sound = ++m_lastSound;
    return EngineResult::ok;
}

EngineResult RecordingEngine::createSound(const std::string& path, SoundHandle& sound) {
    return load("createSound", path, sound);
}

EngineResult RecordingEngine::createStream(const std::string& path, SoundHandle& sound) {
    return load("createStream", path, sound);
}

EngineResult RecordingEngine::releaseSound(SoundHandle sound) {
    calls.push_back(line("releaseSound", sound));
    return EngineResult::ok;
}

EngineResult RecordingEngine::soundLength(SoundHandle sound, std::uint32_t& milliseconds) {
    calls.push_back(line("soundLength", sound));
    milliseconds = lengthAnswer;
    return EngineResult::ok;
}

EngineResult RecordingEngine::playSound(SoundHandle sound, bool paused, ChannelHandle& channel) {
    // The call is logged even when it is refused, so a test still sees the attempt.
    calls.push_back(line("playSound", sound) + (paused ? " paused" : ""));
    if (channelsBusy) {
        channel = 0;
        return EngineResult::noFreeChannel;
    }
    // Channels count from 1 and are never reused, so each play gets a fresh handle.
    channel = ++m_lastChannel;
    return EngineResult::ok;
}

EngineResult RecordingEngine::stopChannel(ChannelHandle channel) {
    calls.push_back(line("stopChannel", channel));
    return EngineResult::ok;
}

EngineResult RecordingEngine::setChannelPaused(ChannelHandle channel, bool paused) {
    calls.push_back(line("setChannelPaused", channel) + (paused ? " on" : " off"));
    return EngineResult::ok;
}

EngineResult RecordingEngine::setChannelVolume(ChannelHandle channel, float volume) {
    // A stream writes the float in its short default form, so a volume of 0.5f logs as 0.5.
    std::ostringstream text;
    text << "setChannelVolume " << channel << ' ' << volume;
    calls.push_back(text.str());
    lastVolume = volume;
    return EngineResult::ok;
}

EngineResult RecordingEngine::setChannelPosition(ChannelHandle channel,
                                                 std::uint32_t milliseconds) {
    calls.push_back(line("setChannelPosition", channel) + " " + std::to_string(milliseconds));
    return EngineResult::ok;
}

EngineResult RecordingEngine::channelPosition(ChannelHandle channel, std::uint32_t& milliseconds) {
    calls.push_back(line("channelPosition", channel));
    milliseconds = positionAnswer;
    return EngineResult::ok;
}

EngineResult RecordingEngine::setChannelEndCallback(ChannelHandle channel,
                                                    ChannelEndCallback callback) {
    calls.push_back(line("setChannelEndCallback", channel));
    m_callbacks[channel] = std::move(callback);
    return EngineResult::ok;
}

EngineResult RecordingEngine::close() {
    calls.push_back("close");
    return EngineResult::ok;
}

} // namespace audio::testing
