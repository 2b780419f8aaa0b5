#include "audio/engine/mixer.h"

#include "audio/engine/output_format.h"

#include <algorithm>
#include <array>

namespace audio {
namespace {

// Output is mixed a block at a time into a float accumulator on the stack, small
// enough for the cache and for the callback's stack.
constexpr std::size_t kBlockFrames = 512;
using Accumulator = std::array<float, kBlockFrames * kFrameSamples>;

void addSource(const MixSource& source, std::size_t blockFirst, std::size_t blockFrames,
               Accumulator& sum) {
    const float gain = clampGain(source.gain);
    const std::size_t sourceEnd = source.firstFrame + source.frames;
    const std::size_t first = std::max(blockFirst, source.firstFrame);
    const std::size_t last = std::min(blockFirst + blockFrames, sourceEnd);
    if (gain == 0.0f || first >= last) {
        return;
    }
    const float* in = source.samples + (first - source.firstFrame) * kFrameSamples;
    float* out = sum.data() + (first - blockFirst) * kFrameSamples;
    const std::size_t count = (last - first) * kFrameSamples;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] += gain * in[i];
    }
}

std::int16_t toInt16(float sample) {
    // NaN fails both comparisons and is caught by the last test, so no NaN ever
    // reaches the conversion, whose result would be undefined.
    float clipped = sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
    clipped = clipped == clipped ? clipped : 0.0f;
    const float scaled = clipped * 32767.0f;
    return static_cast<std::int16_t>(scaled + (scaled < 0.0f ? -0.5f : 0.5f));
}

} // namespace

float clampGain(float volume) {
    if (!(volume > 0.0f)) { // negative, zero or NaN
        return 0.0f;
    }
    return std::min(volume, 1.0f);
}

void mixFrames(std::span<const MixSource> sources, std::span<std::int16_t> output) {
    const std::size_t frames = output.size() / kFrameSamples;
    Accumulator sum;
    for (std::size_t blockFirst = 0; blockFirst < frames; blockFirst += kBlockFrames) {
        const std::size_t blockFrames = std::min(kBlockFrames, frames - blockFirst);
        const std::size_t samples = blockFrames * kFrameSamples;
        std::fill_n(sum.begin(), samples, 0.0f);
        for (const MixSource& source : sources) {
            addSource(source, blockFirst, blockFrames, sum);
        }
        std::int16_t* out = output.data() + blockFirst * kFrameSamples;
        for (std::size_t i = 0; i < samples; ++i) {
            out[i] = toInt16(sum[i]);
        }
    }
}

} // namespace audio
