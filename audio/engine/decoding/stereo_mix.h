#pragma once

// Turns frames of 1 to kMostChannels channels into stereo frames.
//
// Mono goes to both sides at full level. Stereo passes through. Wider files say where
// their channels go with a channel map when they have one (WAVE_FORMAT_EXTENSIBLE's
// mask, CAF's layout); otherwise they are taken to be in the usual order of their
// channel count for their kind of file:
//   WAVE (and most others): 3: L R C; 4: L R BL BR; 5: L R C BL BR; 6: L R C LFE BL BR;
//                           7: L R C LFE BC SL SR; 8: L R C LFE BL BR SL SR
//   Vorbis and Opus:        3: L C R; 4: L R BL BR; 5: L C R BL BR; 6: L C R BL BR LFE;
//                           7: L C R SL SR BC LFE; 8: L C R SL SR BL BR LFE
// Centres go to both sides and surrounds to their own at -3 dB, the LFE is left out,
// and each side is scaled so the sum of its weights is 1. A sound alike on every
// channel keeps its level and no mix can leave full scale. A side no channel feeds
// takes the other side's mix.

#include <array>
#include <cstddef>
#include <span>

namespace audio {

inline constexpr int kMostChannels = 8;

enum class ChannelOrder { wave, vorbis };

// Where a channel is meant to sound, as far as a stereo mix cares.
enum class Speaker {
    left,
    right,
    centre,
    lfe,
    leftSurround,
    rightSurround,
    backCentre,
    none, // not a speaker's feed (ambisonic components past the first)
};

class StereoMix {
public:
    // channels in [1, kMostChannels]; others are the caller's fault and mix as silence.
    StereoMix(int channels, ChannelOrder order);
    // A file of more than two channels that names each channel's speaker; with fewer
    // than three, more than kMostChannels, or no speaker that feeds a side, mixes as
    // the usual layout of the count in WAVE order.
    explicit StereoMix(std::span<const Speaker> speakers);

    // Reads frameCount frames of the channel count from input and writes as many
    // stereo frames to output (which must not overlap input). Samples outside
    // [-1, 1] are clipped and ones that are not numbers (a float file may hold any
    // bits) become silence, so nothing downstream meets them.
    void mix(const float* input, std::size_t frameCount, float* output) const;

private:
    struct Weights {
        float left = 0.0f;
        float right = 0.0f;
    };

    // false when no speaker feeds either side.
    bool weigh(std::span<const Speaker> speakers);

    int m_channels;
    std::array<Weights, kMostChannels> m_weights{};
};

} // namespace audio
