#include "audio/engine/stream_feeder.h"

#include "audio/engine/output_format.h"
#include "audio/engine/stream_buffering.h"

namespace audio {
namespace {

// Between rounds with nothing to do: the queues hold far more than this, so a stream
// never runs dry while the feeder sleeps.
constexpr auto kPoll = std::chrono::milliseconds(10);

} // namespace

StreamFeeder::StreamFeeder(ChannelTable& channels)
    : m_channels(channels)
    , m_decoded(kFeedChunkFrames * kFrameSamples)
    , m_thread([this] { run(); }) {}

StreamFeeder::~StreamFeeder() {
    {
        std::lock_guard lock(m_wakeMutex);
        m_stopping = true;
    }
    m_wakeUp.notify_one();
    m_thread.join();
}

void StreamFeeder::wake() {
    {
        std::lock_guard lock(m_wakeMutex);
        m_woken = true;
    }
    m_wakeUp.notify_one();
}

void StreamFeeder::run() {
    Round last = Round::idle;
    while (true) {
        {
            std::unique_lock lock(m_wakeMutex);
            const auto woken = [this] { return m_woken || m_stopping; };
            // A wake() after the last round's collection is not lost: m_woken is only
            // cleared before a collection.
            if (last == Round::waiting) {
                m_wakeUp.wait_for(lock, kPoll, woken);
            } else if (last == Round::idle) {
                m_wakeUp.wait(lock, woken);
            }
            if (m_stopping) {
                return;
            }
            m_woken = false;
        }
        last = feedOnce();
    }
}

StreamFeeder::Round StreamFeeder::feedOnce() {
    m_requests.clear();
    const bool streaming =
        m_channels.collectFeedRequests(kFeedMinimumFrames, kFeedChunkFrames, m_requests);
    bool moreWork = false;
    for (FeedRequest& request : m_requests) {
        Decoder& decoder = *request.stream->decoder;
        bool finished = request.seek && decoder.seek(*request.seek) != EngineResult::ok;
        std::size_t count = 0;
        if (!finished) {
            count = decoder.read(m_decoded.data(), request.frames);
            finished = count < request.frames;
        }
        m_channels.deliver(request, m_decoded.data(), count, finished);
        moreWork = moreWork || !finished;
    }
    // The shared decoders of stopped channels are freed here, outside the table's lock.
    m_requests.clear();
    if (moreWork) {
        return Round::busy;
    }
    return streaming ? Round::waiting : Round::idle;
}

} // namespace audio
