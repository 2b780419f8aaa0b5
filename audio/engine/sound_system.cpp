/*
 * Keeps sounds in a map under handles that only ever grow, and puts everything that lives from
 * init() to close() in one heap bundle: the channel table, the producer SDL's thread mixes
 * through, the stream feeder's thread and the output device. Each call but setEndNotifier answers
 * notInitialised while that bundle is absent. playSound builds a Channel that either shares a
 * sound's decoded frames or owns a fresh decoder and queue, hands it to the table, and wakes the
 * feeder. update() hands the table's ended channels to their callbacks on the player's thread.
 */
#include "audio/engine/sound_system.h"

#include "audio/engine/channel_table.h"
#include "audio/engine/output_device.h"
#include "audio/engine/output_format.h"
#include "audio/engine/sound.h"
#include "audio/engine/stream_buffering.h"
#include "audio/engine/stream_feeder.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace audio {
namespace {

// Lets the device pull each buffer straight from the channel table; the notifier runs only for a
// buffer whose mix answered true.
class TableMix final : public FrameProducer {
public:
    TableMix(ChannelTable& channels, EndNotifier notifier)
        : m_channels(channels)
        , m_notifier(std::move(notifier)) {}
    void produce(std::span<std::int16_t> output) override {
        // Told after the table's lock is released, so the host's update() never waits
        // for it.
        if (m_channels.mix(output) && m_notifier) {
            m_notifier();
        }
    }

private:
    ChannelTable& m_channels;
    const EndNotifier m_notifier;
};

} // namespace

struct SoundSystem::State {
    // Everything that lives from init() to close(), destroyed in the reverse order of
    // its members: the device (joining SDL's thread) first, then the feeder, then the
    // channels they both use.
    struct Open {
        // Members are built in declaration order, so the table exists before the mix and the
        // feeder take references to it. The feeder's thread starts here, but the device plays only
        // once init() opens it.
        Open(std::size_t maxChannels, EndNotifier notifier)
            : channels(maxChannels)
            , mix(channels, std::move(notifier))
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

    // A failed load keeps the caller's handle at 0 and uses up no number.
    EngineResult addSound(EngineResult made, Sound sound, SoundHandle& handle) {
        if (made != EngineResult::ok) {
            return made;
        }
        // Pre-increment makes the first handle 1, so 0 keeps meaning no sound.
        handle = ++lastSound;
        sounds.emplace(handle, std::move(sound));
        return EngineResult::ok;
    }

    SoundSystemOptions options;
    EndNotifier notifier; // copied into each Open: the mixing thread reads only its own
    std::unique_ptr<Open> open;
    std::map<SoundHandle, Sound> sounds;
    // Counted across close() and init() too, so no handle is ever handed out twice.
    SoundHandle lastSound = 0;
    ChannelHandle lastChannel = 0;
};

SoundSystem::SoundSystem(SoundSystemOptions options)
    : m_state(std::make_unique<State>(options)) {}

SoundSystem::~SoundSystem() {
    // Harmless when never opened: close() then only answers notInitialised.
    close();
}

void SoundSystem::setEndNotifier(EndNotifier notifier) {
    m_state->notifier = std::move(notifier);
}

EngineResult SoundSystem::init(int maxChannels) {
    if (m_state->open) {
        return EngineResult::alreadyInitialised;
    }
    // A request of 0 gets 1 slot, and one of 5000 gets 1024.
    const int slots = std::clamp(maxChannels, 1, kMaxChannelLimit);
    auto open = std::make_unique<State::Open>(static_cast<std::size_t>(slots), m_state->notifier);
    // The mix lives inside the heap bundle, so its address stays fixed while SDL holds it, and the
    // device is destroyed before it.
    const EngineResult opened = open->output.open(open->mix);
    // Returning here destroys the half-built bundle, which joins the feeder's thread, and leaves
    // the engine closed.
    if (opened != EngineResult::ok && opened != EngineResult::silentOutput) {
        return opened;
    }
    m_state->open = std::move(open);
    // silentOutput counts as open: the caller learns nothing will be heard.
    return opened;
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
    // Its channels are stopped before the sound goes, so none plays on or reports an end under a
    // handle that no longer answers.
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
    // The channel shares the frames, so they outlive a releaseSound while it still plays.
    if (found->memory) {
        playing.memory = found->memory;
    } else {
        // Each play decodes the file anew, with its own decoder and queue.
        auto stream = std::make_shared<StreamDecoder>();
        // A refusal returns before any channel exists, so channel stays 0.
        const EngineResult opened = Decoder::open(found->path, stream->decoder);
        if (opened != EngineResult::ok) {
            return opened;
        }
        playing.queue = FrameQueue(kStreamQueueFrames);
        // The first chunk is decoded here, before the channel can be mixed: a track
        // that follows another at once has its first frames ready for the next buffer
        // even when the feeder's thread is slow to run on a busy machine.
        std::vector<float> first(kFeedChunkFrames * kFrameSamples);
        // A short read means the file ended within its first chunk: a 1000-frame file reads 1000
        // of 4096 and is marked finished at once.
        const std::size_t count = stream->decoder->read(first.data(), kFeedChunkFrames);
        playing.queue.push(first.data(), count);
        playing.streamFinished = count < kFeedChunkFrames;
        playing.stream = std::move(stream);
    }
    // The counter advances only after start() succeeds: with lastChannel at 7 and the table full,
    // 8 is tried and the next attempt tries 8 again.
    const ChannelHandle handle = m_state->lastChannel + 1;
    playing.handle = handle;
    if (!m_state->open->channels.start(std::move(playing))) {
        return EngineResult::noFreeChannel;
    }
    m_state->lastChannel = handle;
    channel = handle;
    // Lets the feeder top up the new queue now instead of after its poll.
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
    // Both units go to the table: 1000 ms is 44100 frames.
    if (!m_state->open->channels.seek(channel, millisecondsToFrames(milliseconds), milliseconds)) {
        return EngineResult::invalidHandle;
    }
    // The feeder carries out a stream's seek, so it is woken at once.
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
    // Capped before the cast so a position past the 32-bit range reads as UINT32_MAX instead of
    // wrapping.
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
    // Destroying the bundle stops SDL's thread, then the feeder, then frees the channels, so no
    // thread touches a channel once it is gone. The handle counters survive for a later init().
    m_state->open.reset();
    m_state->sounds.clear();
    return EngineResult::ok;
}

} // namespace audio
