#pragma once

// Adds the frames of the playing channels into the int16 stereo the output device
// takes. Pure: no state, no allocation, so the audio callback may call it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace audio {

// Frames of one channel for one mix: `frames` interleaved stereo frames at `samples`,
// added from output frame `firstFrame` on (a channel whose buffer wraps around gives
// two sources). The samples are only read.
struct MixSource {
    const float* samples = nullptr;
    std::size_t frames = 0;
    std::size_t firstFrame = 0;
    float gain = 1.0f; // clamped to [0, 1] while mixing; NaN is silence
};

// The gain the mixer applies for a channel's volume: [0, 1], NaN as 0, so a
// volume of 1000 plays at full level and a negative one is silent rather than
// inverted.
float clampGain(float volume);

// Fills `output` (interleaved stereo, so an even count of samples) with the sum of the
// sources, each times its clamped gain, clipped to [-1, 1] and scaled to int16
// (1.0 is 32767, -1.0 is -32767; a NaN sum is silence). Output frames no source covers
// are silent; source frames past the output's end are ignored.
void mixFrames(std::span<const MixSource> sources, std::span<std::int16_t> output);

} // namespace audio
