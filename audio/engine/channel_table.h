#pragma once

// The channels, shared by the engine's API thread, the audio callback and the stream
// feeder. One mutex guards them all; it is held only to copy or change a few fields,
// never while decoding, allocating a stream's buffers or calling back.

#include "audio/engine/channel.h"
#include "audio/engine/mixer.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace audio {

// What the feeder is to do for one stream: seek first if asked, then decode up to
// `frames` frames. Answers are matched by handle and seek count.
struct FeedRequest {
    ChannelHandle channel = 0;
    std::uint64_t seekCount = 0;
    std::optional<std::uint32_t> seek; // ms
    std::size_t frames = 0;
    std::shared_ptr<StreamDecoder> stream;
};

struct EndedChannel {
    ChannelHandle channel = 0;
    ChannelEndCallback onEnd;
};

class ChannelTable {
public:
    // Room for `slots` channels playing at once; allocated now, never in the callback.
    explicit ChannelTable(std::size_t slots);

    // Puts the channel in a free slot; false when every slot is taken (an ended
    // channel keeps its slot until collectEnded()).
    bool start(Channel channel);
    // Removes the channel without an end report; false for an unknown handle.
    bool stop(ChannelHandle channel);
    // Removes every channel of the sound, without end reports.
    void stopSound(SoundHandle sound);

    bool setPaused(ChannelHandle channel, bool paused);
    bool setVolume(ChannelHandle channel, float volume);
    bool setEndCallback(ChannelHandle channel, ChannelEndCallback callback);
    // Moves the channel to `frame` (a memory sound exactly, clamped to its end; a
    // stream through its feeder, which seeks to `milliseconds`).
    bool seek(ChannelHandle channel, std::uint64_t frame, std::uint32_t milliseconds);
    // The channel's position in frames from its sound's start.
    bool position(ChannelHandle channel, std::uint64_t& frame);

    // The audio callback: mixes the playing channels into `output` (interleaved
    // stereo int16), advances them and marks those that reached their end. True when
    // one reached it in this mix.
    bool mix(std::span<std::int16_t> output);

    // Frees the slots of ended channels and hands over their end reports.
    std::vector<EndedChannel> collectEnded();

    // The feeder's side: the streams with room for at least `minimumFrames` (or a
    // seek to carry out), at most `maximumFrames` each, into `requests`. Answers
    // whether any stream may want frames later (one not yet decoded to its end).
    bool collectFeedRequests(std::size_t minimumFrames, std::size_t maximumFrames,
                             std::vector<FeedRequest>& requests);
    // Queues what the feeder decoded for `request`; dropped when the channel is gone
    // or has been moved since. `finished`: the decoder has no more frames.
    void deliver(const FeedRequest& request, const float* frames, std::size_t count, bool finished);

private:
    Channel* find(ChannelHandle channel);
    // Applies `change` to the channel under the lock; false for an unknown handle.
    template <typename Change>
    bool change(ChannelHandle channel, Change change);

    std::mutex m_mutex;
    std::vector<Channel> m_slots;
    std::vector<MixSource> m_sources; // the callback's, room for every slot's sources
};

} // namespace audio
