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
    bool moreWork = false;
    while (true) {
        {
            std::unique_lock lock(m_wakeMutex);
            if (!moreWork) {
                m_wakeUp.wait_for(lock, kPoll, [this] { return m_woken || m_stopping; });
            }
            if (m_stopping) {
                return;
            }
            m_woken = false;
        }
        moreWork = feedOnce();
    }
}

bool StreamFeeder::feedOnce() {
    m_requests.clear();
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
    return moreWork;
}

} // namespace audio
