#pragma once

// The thread that decodes streams ahead of the audio callback: it keeps each streamed
// channel's queue filled and carries out its seeks, so the callback only copies.

#include "audio/engine/channel_table.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace audio {

class StreamFeeder {
public:
    // Starts feeding the streams of `channels`, which must outlive the feeder.
    explicit StreamFeeder(ChannelTable& channels);
    // Stops the thread; a decode under way is finished first.
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    // Work is waiting (a new stream, a seek): feed now rather than at the next poll.
    void wake();

private:
    enum class Round {
        busy,    // some stream may want more at once
        waiting, // the streams' queues are full: poll again soon
        idle,    // no stream is left to decode: sleep until woken
    };

    void run();
    // One round over every stream.
    Round feedOnce();

    ChannelTable& m_channels;
    std::vector<FeedRequest> m_requests; // the thread's
    std::vector<float> m_decoded;        // the thread's
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeUp;
    bool m_woken = false;    // guarded by m_wakeMutex
    bool m_stopping = false; // guarded by m_wakeMutex
    std::thread m_thread;
};

} // namespace audio
