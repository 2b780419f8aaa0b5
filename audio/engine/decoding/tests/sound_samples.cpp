/*
 * Helpers for the decoder tests. writeSignalFile samples a signal function into a file that
 * libsndfile writes in a given format, rate and channel layout, and the format functions give the
 * format values used for those files. readAll drains a Decoder, and measure estimates the pitch
 * and peak of one side of its stereo output.
 */
#include "audio/engine/decoding/tests/sound_samples.h"

#include "audio/engine/output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace audio::testing {

void writeSignalFile(const std::string& path, const SignalFile& file, const Signal& signal) {
    SF_INFO info{};
    info.samplerate = file.rate;
    info.channels = file.channels;
    info.format = file.format;
    SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (handle == nullptr) {
        // sf_open returned no handle, so sf_strerror(nullptr) reports libsndfile's error from that
        // failed open.
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // A copy is made because sf_command takes a non-const pointer; its size is passed in bytes,
    // not entries.
    std::vector<int> channelMap = file.channelMap;
    if (!channelMap.empty() &&
        sf_command(handle, SFC_SET_CHANNEL_MAP_INFO, channelMap.data(),
                   static_cast<int>(channelMap.size() * sizeof(int))) != SF_TRUE) {
        // The handle is closed before throwing, so a refused map leaves no file open.
        sf_close(handle);
        throw std::runtime_error("cannot map the channels of " + path);
    }
    // Truncates: 1.5 s at 22050 Hz gives 33075 frames, and 0.1 s at 44100 Hz gives 4410.
    const auto frames = static_cast<sf_count_t>(file.seconds * file.rate);
    const auto channels = static_cast<std::size_t>(file.channels);
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(frames); ++frame) {
        // Each frame's time is frame / rate, so the signal is sampled at the file's own rate;
        // every channel of the frame then gets that value or silence.
        const auto value = static_cast<float>(signal(double(frame) / file.rate));
        for (std::size_t channel = 0; channel < channels; ++channel) {
            const bool sounds =
                file.soundingChannel < 0 || channel == std::size_t(file.soundingChannel);
            samples[frame * channels + channel] = sounds ? value : 0.0f;
        }
    }
    // The handle is closed before the count is checked, so a short write still releases it.
    const sf_count_t written = sf_writef_float(handle, samples.data(), frames);
    sf_close(handle);
    if (written != frames) {
        throw std::runtime_error("short write to " + path);
    }
}

int wavFloatFormat() {
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}
int flacFormat() {
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
}
int mp3Format() {
    return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
}
int oggFormat() {
    return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
}

std::vector<float> readAll(Decoder& decoder) {
    constexpr std::size_t kChunk = 1001;
    std::vector<float> frames;
    std::vector<float> chunk(kChunk * kFrameSamples);
    for (;;) {
        const std::size_t got = decoder.read(chunk.data(), kChunk);
        frames.insert(frames.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(got * kFrameSamples));
        // Fewer frames than kChunk is taken as the end of the stream.
        if (got < kChunk) {
            return frames;
        }
    }
}

Measure measure(const std::vector<float>& frames, std::size_t side, std::size_t first,
                std::size_t count) {
    Measure result;
    // The end is clamped to the frames held, so a window past a short decode measures only what
    // exists. With first at or past the end, the loop never runs and zeros come back.
    const std::size_t end = std::min(first + count, frames.size() / kFrameSamples);
    std::size_t firstRise = 0;
    std::size_t lastRise = 0;
    int rises = 0;
    for (std::size_t frame = first; frame + 1 < end; ++frame) {
        const float now = frames[frame * kFrameSamples + side];
        const float next = frames[(frame + 1) * kFrameSamples + side];
        result.peak = std::max(result.peak, double(std::fabs(now)));
        if (now < 0.0f && next >= 0.0f) {
            (rises == 0 ? firstRise : lastRise) = frame;
            ++rises;
        }
    }
    if (rises > 1) {
        // Fewer than two rises leave frequency at zero.
        result.frequency = (rises - 1) * double(kOutputRate) / double(lastRise - firstRise);
    }
    return result;
}

} // namespace audio::testing
