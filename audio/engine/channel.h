#pragma once

// One playing channel as the channel table keeps it: where its frames come from, how
// far it has played, and how it is to be heard.

#include "audio/engine/decoding/decoder.h"
#include "audio/engine/frame_queue.h"
#include "audio/engine/sound_engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace audio {

// A sound's frames decoded whole, shared read-only by the sound and its channels.
using DecodedFrames = std::shared_ptr<const std::vector<float>>;

// A streamed channel's own decoder. Once the channel is in the table only the
// feeder thread uses it; the table's pointer just keeps it alive.
struct StreamDecoder {
    std::unique_ptr<Decoder> decoder;
};

struct Channel {
    ChannelHandle handle = 0; // 0: the slot is free
    SoundHandle sound = 0;

    // Exactly one source: a sound in memory, or a stream's decoder with its queue.
    DecodedFrames memory;
    std::shared_ptr<StreamDecoder> stream;
    FrameQueue queue;
    bool streamFinished = false;            // the decoder has nothing more after the queue
    std::optional<std::uint32_t> seekAsked; // ms, for the feeder to carry out
    std::uint64_t seekCount = 0;            // frames decoded before a later seek are dropped

    std::uint64_t position = 0; // frames from the sound's start
    float volume = 1.0f;        // as asked; the mixer clamps it
    bool paused = false;
    bool ended = false; // played to its end; its report waits for update()
    ChannelEndCallback onEnd;
};

} // namespace audio
