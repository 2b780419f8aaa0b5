#include "audio/engine/sound_system.h"

#include "audio/engine/channel_table.h"
#include "audio/engine/output_device.h"
#include "audio/engine/output_format.h"
#include "audio/engine/sound.h"
#include "audio/engine/stream_buffering.h"
#include "audio/engine/stream_feeder.h"

#include <algorithm>
#include <map>

namespace audio {
namespace {

class TableMix final : public FrameProducer {
public:
    explicit TableMix(ChannelTable& channels)
        : m_channels(channels) {}
    void produce(std::span<std::int16_t> output) override { m_channels.mix(output); }

private:
    ChannelTable& m_channels;
};

} // namespace

struct SoundSystem::State {
    // Everything that lives from init() to close(), destroyed in the reverse order of
    // its members: the device (joining SDL's thread) first, then the feeder, then the
    // channels they both use.
    struct Open {
        explicit Open(std::size_t maxChannels)
            : channels(maxChannels)
            , mix(channels)
            , feeder(channels) {}

        ChannelTable channels;
        TableMix mix;
        StreamFeeder feeder;
        OutputDevice output;
    };

    explicit State(SoundSystemOptions chosen)
        : options(chosen) {}

    Sound* findSound(SoundHandle handle) {
        const auto found = sounds.find(handle);
        return found == sounds.end() ? nullptr : &found->second;
    }

    EngineResult addSound(EngineResult made, Sound sound, SoundHandle& handle) {
        if (made != EngineResult::ok) {
            return made;
        }
        handle = ++lastSound;
        sounds.emplace(handle, std::move(sound));
        return EngineResult::ok;
    }

    SoundSystemOptions options;
    std::unique_ptr<Open> open;
    std::map<SoundHandle, Sound> sounds;
    // Counted across close() and init() too, so no handle is ever handed out twice.
    SoundHandle lastSound = 0;
    ChannelHandle lastChannel = 0;
};

SoundSystem::SoundSystem(SoundSystemOptions options)
    : m_state(std::make_unique<State>(options)) {}

SoundSystem::~SoundSystem() {
    close();
}

EngineResult SoundSystem::init(int maxChannels) {
    if (m_state->open) {
        return EngineResult::alreadyInitialised;
    }
    const int slots = std::clamp(maxChannels, 1, kMaxChannelLimit);
    auto open = std::make_unique<State::Open>(static_cast<std::size_t>(slots));
    const EngineResult opened = open->output.open(open->mix);
    if (opened != EngineResult::ok) {
        return opened;
    }
    m_state->open = std::move(open);
    return EngineResult::ok;
}

EngineResult SoundSystem::update() {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    // Collected under the table's lock, called without it: a callback may play,
    // stop or release, and must see its own channel's handle already stale.
    for (EndedChannel& ended : m_state->open->channels.collectEnded()) {
        if (ended.onEnd) {
            ended.onEnd(ended.channel);
        }
    }
    return EngineResult::ok;
}

EngineResult SoundSystem::createSound(const std::string& path, SoundHandle& sound) {
    sound = 0;
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    Sound made;
    const EngineResult loaded = loadSound(path, m_state->options.decodedSizeCap, made);
    return m_state->addSound(loaded, std::move(made), sound);
}

EngineResult SoundSystem::createStream(const std::string& path, SoundHandle& sound) {
    sound = 0;
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    Sound made;
    const EngineResult opened = openStream(path, made);
    return m_state->addSound(opened, std::move(made), sound);
}

EngineResult SoundSystem::releaseSound(SoundHandle sound) {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    if (m_state->findSound(sound) == nullptr) {
        return EngineResult::invalidHandle;
    }
    m_state->open->channels.stopSound(sound);
    m_state->sounds.erase(sound);
    return EngineResult::ok;
}

EngineResult SoundSystem::soundLength(SoundHandle sound, std::uint32_t& milliseconds) {
    milliseconds = 0;
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    const Sound* found = m_state->findSound(sound);
    if (found == nullptr) {
        return EngineResult::invalidHandle;
    }
    milliseconds = found->lengthMilliseconds;
    return EngineResult::ok;
}

EngineResult SoundSystem::playSound(SoundHandle sound, bool paused, ChannelHandle& channel) {
    channel = 0;
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    const Sound* found = m_state->findSound(sound);
    if (found == nullptr) {
        return EngineResult::invalidHandle;
    }
    Channel playing;
    playing.sound = sound;
    playing.paused = paused;
    if (found->memory) {
        playing.memory = found->memory;
    } else {
        // Each play decodes the file anew, with its own decoder and queue.
        auto stream = std::make_shared<StreamDecoder>();
        const EngineResult opened = Decoder::open(found->path, stream->decoder);
        if (opened != EngineResult::ok) {
            return opened;
        }
        playing.stream = std::move(stream);
        playing.queue = FrameQueue(kStreamQueueFrames);
    }
    const ChannelHandle handle = m_state->lastChannel + 1;
    playing.handle = handle;
    if (!m_state->open->channels.start(std::move(playing))) {
        return EngineResult::noFreeChannel;
    }
    m_state->lastChannel = handle;
    channel = handle;
    m_state->open->feeder.wake();
    return EngineResult::ok;
}

EngineResult SoundSystem::stopChannel(ChannelHandle channel) {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    return m_state->open->channels.stop(channel) ? EngineResult::ok : EngineResult::invalidHandle;
}

EngineResult SoundSystem::setChannelPaused(ChannelHandle channel, bool paused) {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    return m_state->open->channels.setPaused(channel, paused) ? EngineResult::ok
                                                              : EngineResult::invalidHandle;
}

EngineResult SoundSystem::setChannelVolume(ChannelHandle channel, float volume) {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    return m_state->open->channels.setVolume(channel, volume) ? EngineResult::ok
                                                              : EngineResult::invalidHandle;
}

EngineResult SoundSystem::setChannelPosition(ChannelHandle channel, std::uint32_t milliseconds) {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    if (!m_state->open->channels.seek(channel, millisecondsToFrames(milliseconds), milliseconds)) {
        return EngineResult::invalidHandle;
    }
    m_state->open->feeder.wake();
    return EngineResult::ok;
}

EngineResult SoundSystem::channelPosition(ChannelHandle channel, std::uint32_t& milliseconds) {
    milliseconds = 0;
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    std::uint64_t frame = 0;
    if (!m_state->open->channels.position(channel, frame)) {
        return EngineResult::invalidHandle;
    }
    milliseconds = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(framesToMilliseconds(frame), UINT32_MAX));
    return EngineResult::ok;
}

EngineResult SoundSystem::setChannelEndCallback(ChannelHandle channel,
                                                ChannelEndCallback callback) {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    return m_state->open->channels.setEndCallback(channel, std::move(callback))
               ? EngineResult::ok
               : EngineResult::invalidHandle;
}

EngineResult SoundSystem::close() {
    if (!m_state->open) {
        return EngineResult::notInitialised;
    }
    m_state->open.reset();
    m_state->sounds.clear();
    return EngineResult::ok;
}

} // namespace audio
