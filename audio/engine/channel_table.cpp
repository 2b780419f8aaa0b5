/*
 * Keeps a fixed set of channel slots under one mutex and serves three callers. API calls start,
 * stop and change channels. The audio callback's mix() advances the playing channels and describes
 * their frames as MixSources for mixFrames. The feeder pulls FeedRequests and answers through
 * deliver(). A slot with handle 0 is free, and mix() only marks a channel ended: its slot stays
 * taken until collectEnded() empties it and hands over its callback. Channels leaving a slot are
 * moved into locals declared before the lock, so their buffers and callbacks are destroyed after
 * the lock is released.
 */
#include "audio/engine/channel_table.h"

#include "audio/engine/output_format.h"

#include <algorithm>
#include <utility>

namespace audio {
namespace {

// A stream queue's frames may wrap around: two sources each.
constexpr std::size_t kSourcesPerChannel = 2;

// Advances a memory channel by up to `frames`, describing its frames in `sources`.
std::size_t takeMemory(Channel& channel, std::size_t frames, MixSource* sources) {
    // Length in whole frames. A position at or past it gives a count of 0. Example: with 500
    // frames, position 480 and 256 frames asked, count is 20 and the channel is marked ended.
    const std::size_t length = channel.memory->size() / kFrameSamples;
    const std::size_t first = std::min<std::uint64_t>(channel.position, length);
    const std::size_t count = std::min(frames, length - first);
    channel.position += count;
    // Set in the same mix that takes the last frame, so mix() reports the end at once and later
    // mixes skip the channel.
    channel.ended = first + count >= length;
    if (count == 0) {
        return 0;
    }
    // Points into the shared decoded frames without copying them; the channel cannot leave its
    // slot while mix() holds the lock.
    sources[0] =
        MixSource{channel.memory->data() + first * kFrameSamples, count, 0, channel.volume};
    return 1;
}

// Advances a stream by what its queue holds, up to `frames`; a queue run dry before
// the decoder's end is a gap of silence that does not move the position.
std::size_t takeStream(Channel& channel, std::size_t frames, MixSource* sources) {
    // Takes only what the queue holds, so the position moves by exactly the frames heard, not by
    // the frames asked.
    const std::size_t count = std::min(frames, channel.queue.size());
    const std::size_t written = channel.queue.take(count, channel.volume, sources);
    channel.position += count;
    // A stream ends only once the decoder has said it is finished and the queue has drained; an
    // empty queue before that is only a gap.
    channel.ended = channel.streamFinished && channel.queue.size() == 0;
    return written;
}

} // namespace

// Sized for every slot's two sources at once, so mix() never allocates.
ChannelTable::ChannelTable(std::size_t slots)
    : m_slots(slots)
    , m_sources(slots * kSourcesPerChannel) {}

// Handle 0 marks a free slot, so it never matches; every caller already holds m_mutex.
Channel* ChannelTable::find(ChannelHandle channel) {
    if (channel == 0) {
        return nullptr;
    }
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [channel](const Channel& slot) {
        return slot.handle == channel;
    });
    return found == m_slots.end() ? nullptr : &*found;
}

bool ChannelTable::start(Channel channel) {
    Channel previous; // the free slot's leftovers, destroyed after the lock is released
    std::lock_guard lock(m_mutex);
    const auto free = std::find_if(m_slots.begin(), m_slots.end(),
                                   [](const Channel& slot) { return slot.handle == 0; });
    if (free == m_slots.end()) {
        return false;
    }
    // The first free slot wins; when all slots are taken, starting fails until a channel is
    // stopped or collected.
    previous = std::exchange(*free, std::move(channel));
    return true;
}

bool ChannelTable::stop(ChannelHandle channel) {
    Channel removed; // destroyed after the lock is released
    std::lock_guard lock(m_mutex);
    Channel* slot = find(channel);
    if (slot == nullptr) {
        return false;
    }
    removed = std::exchange(*slot, Channel{});
    return true;
}

void ChannelTable::stopSound(SoundHandle sound) {
    std::vector<Channel> removed;
    // Reserved before the lock, so the push_backs inside it never allocate while the lock is held.
    removed.reserve(m_slots.size());
    std::lock_guard lock(m_mutex);
    for (Channel& slot : m_slots) {
        if (slot.handle != 0 && slot.sound == sound) {
            // Matching channels are freed whether or not they ended, and their end callbacks are
            // dropped without running.
            removed.push_back(std::exchange(slot, Channel{}));
        }
    }
}

template <typename Change>
bool ChannelTable::change(ChannelHandle channel, Change change) {
    std::lock_guard lock(m_mutex);
    Channel* slot = find(channel);
    if (slot != nullptr) {
        change(*slot);
    }
    return slot != nullptr;
}

bool ChannelTable::setPaused(ChannelHandle channel, bool paused) {
    return change(channel, [paused](Channel& slot) { slot.paused = paused; });
}

bool ChannelTable::setVolume(ChannelHandle channel, float volume) {
    return change(channel, [volume](Channel& slot) { slot.volume = volume; });
}

bool ChannelTable::setEndCallback(ChannelHandle channel, ChannelEndCallback callback) {
    ChannelEndCallback previous; // destroyed after the lock is released
    std::lock_guard lock(m_mutex);
    Channel* slot = find(channel);
    if (slot == nullptr) {
        return false;
    }
    previous = std::exchange(slot->onEnd, std::move(callback));
    return true;
}

bool ChannelTable::seek(ChannelHandle channel, std::uint64_t frame, std::uint32_t milliseconds) {
    return change(channel, [frame, milliseconds](Channel& slot) {
        // A memory seek is exact but clamped: on a 500-frame sound, frame 900 lands at 500, and
        // the next mix marks the channel ended.
        if (slot.memory) {
            slot.position = std::min<std::uint64_t>(frame, slot.memory->size() / kFrameSamples);
        } else {
            // The position is set at once, but the frames come later. The queue is emptied, the
            // feeder is asked to seek, and seekCount rises so deliver() drops frames decoded for
            // the old place.
            slot.position = frame;
            slot.queue.clear();
            slot.streamFinished = false;
            slot.seekAsked = milliseconds;
            ++slot.seekCount;
        }
        // Cleared so that a channel which ended but was not yet collected plays again from the new
        // position.
        slot.ended = false;
    });
}

bool ChannelTable::position(ChannelHandle channel, std::uint64_t& frame) {
    frame = 0;
    // Reuses change() for a read; frame stays 0 for an unknown handle.
    return change(channel, [&frame](const Channel& slot) { frame = slot.position; });
}

bool ChannelTable::mix(std::span<std::int16_t> output) {
    const std::size_t frames = output.size() / kFrameSamples;
    std::lock_guard lock(m_mutex);
    std::size_t used = 0;
    bool endReached = false;
    for (Channel& channel : m_slots) {
        // Paused and ended channels add no sources, and their positions do not move.
        if (channel.handle == 0 || channel.paused || channel.ended) {
            continue;
        }
        // Each channel's sources follow the previous channel's, so used counts the filled entries.
        MixSource* sources = m_sources.data() + used;
        used += channel.memory ? takeMemory(channel, frames, sources)
                               : takeStream(channel, frames, sources);
        endReached = endReached || channel.ended;
    }
    // Mixed under the lock, so deliver() cannot refill or free the frames the sources point at
    // while they are read.
    mixFrames(std::span(m_sources.data(), used), output);
    return endReached;
}

std::vector<EndedChannel> ChannelTable::collectEnded() {
    std::vector<EndedChannel> ended;
    ended.reserve(m_slots.size());
    std::vector<Channel> removed;
    removed.reserve(m_slots.size());
    std::lock_guard lock(m_mutex);
    for (Channel& slot : m_slots) {
        if (slot.handle != 0 && slot.ended) {
            // The callback is moved out before the slot is reset and is handed back to run outside
            // the lock.
            ended.push_back(EndedChannel{slot.handle, std::move(slot.onEnd)});
            removed.push_back(std::exchange(slot, Channel{}));
        }
    }
    return ended;
}

bool ChannelTable::collectFeedRequests(std::size_t minimumFrames, std::size_t maximumFrames,
                                       std::vector<FeedRequest>& requests) {
    bool streaming = false;
    std::lock_guard lock(m_mutex);
    for (Channel& slot : m_slots) {
        if (slot.handle == 0 || !slot.stream) {
            continue;
        }
        const bool seeking = slot.seekAsked.has_value();
        // A stream still counts while it has a seek pending or an unfinished decoder, even when
        // its queue is too full to ask for frames now.
        streaming = streaming || seeking || !slot.streamFinished;
        // Example: with minimumFrames 1024 and 800 free frames, the stream is skipped. With 2000
        // free and maximumFrames 4096, it asks for 2000.
        if (!seeking && (slot.streamFinished || slot.queue.freeFrames() < minimumFrames)) {
            continue;
        }
        // Taking seekAsked means each seek reaches the feeder only once. The shared stream pointer
        // keeps the decoder alive for the feeder even if the channel stops meanwhile.
        requests.push_back(
            FeedRequest{slot.handle, slot.seekCount, std::exchange(slot.seekAsked, {}),
                        std::min(maximumFrames, slot.queue.freeFrames()), slot.stream});
    }
    return streaming;
}

void ChannelTable::deliver(const FeedRequest& request, const float* frames, std::size_t count,
                           bool finished) {
    std::lock_guard lock(m_mutex);
    Channel* slot = find(request.channel);
    // Frames are dropped for a channel that has been stopped, or one whose seekCount has moved on
    // since the request was made.
    if (slot == nullptr || slot->seekCount != request.seekCount) {
        return;
    }
    slot->queue.push(frames, count);
    slot->streamFinished = finished;
}

} // namespace audio
