#include "audio/engine/decoding/stereo_mix.h"

#include <cmath>

namespace audio {
namespace {

enum class Speaker { left, right, centre, lfe, leftSurround, rightSurround, backCentre };

constexpr float kMinus3dB = 0.70710678f;

using Layouts = std::array<std::array<Speaker, kMostChannels>, kMostChannels - 2>;

// The usual layout of each channel count from 3 on (index: channels - 3).
constexpr Layouts kWaveLayouts{{
    {Speaker::left, Speaker::right, Speaker::centre},
    {Speaker::left, Speaker::right, Speaker::leftSurround, Speaker::rightSurround},
    {Speaker::left, Speaker::right, Speaker::centre, Speaker::leftSurround, Speaker::rightSurround},
    {Speaker::left, Speaker::right, Speaker::centre, Speaker::lfe, Speaker::leftSurround,
     Speaker::rightSurround},
    {Speaker::left, Speaker::right, Speaker::centre, Speaker::lfe, Speaker::backCentre,
     Speaker::leftSurround, Speaker::rightSurround},
    {Speaker::left, Speaker::right, Speaker::centre, Speaker::lfe, Speaker::leftSurround,
     Speaker::rightSurround, Speaker::leftSurround, Speaker::rightSurround},
}};
constexpr Layouts kVorbisLayouts{{
    {Speaker::left, Speaker::centre, Speaker::right},
    {Speaker::left, Speaker::right, Speaker::leftSurround, Speaker::rightSurround},
    {Speaker::left, Speaker::centre, Speaker::right, Speaker::leftSurround, Speaker::rightSurround},
    {Speaker::left, Speaker::centre, Speaker::right, Speaker::leftSurround, Speaker::rightSurround,
     Speaker::lfe},
    {Speaker::left, Speaker::centre, Speaker::right, Speaker::leftSurround, Speaker::rightSurround,
     Speaker::backCentre, Speaker::lfe},
    {Speaker::left, Speaker::centre, Speaker::right, Speaker::leftSurround, Speaker::rightSurround,
     Speaker::leftSurround, Speaker::rightSurround, Speaker::lfe},
}};

float limited(float sample) {
    if (!std::isfinite(sample)) {
        return 0.0f;
    }
    return sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
}

} // namespace

StereoMix::StereoMix(int channels, ChannelOrder order)
    : m_channels(channels) {
    if (channels == 1) {
        m_weights[0] = {1.0f, 1.0f};
        return;
    }
    if (channels == 2) {
        m_weights[0] = {1.0f, 0.0f};
        m_weights[1] = {0.0f, 1.0f};
        return;
    }
    if (channels < 1 || channels > kMostChannels) {
        m_channels = 0;
        return;
    }
    const Layouts& layouts = order == ChannelOrder::vorbis ? kVorbisLayouts : kWaveLayouts;
    float leftSum = 0.0f;
    float rightSum = 0.0f;
    for (int channel = 0; channel < channels; ++channel) {
        Weights& weights = m_weights[static_cast<std::size_t>(channel)];
        switch (
            layouts[static_cast<std::size_t>(channels - 3)][static_cast<std::size_t>(channel)]) {
        case Speaker::left:
            weights = {1.0f, 0.0f};
            break;
        case Speaker::right:
            weights = {0.0f, 1.0f};
            break;
        case Speaker::centre:
        case Speaker::backCentre:
            weights = {kMinus3dB, kMinus3dB};
            break;
        case Speaker::lfe:
            weights = {0.0f, 0.0f};
            break;
        case Speaker::leftSurround:
            weights = {kMinus3dB, 0.0f};
            break;
        case Speaker::rightSurround:
            weights = {0.0f, kMinus3dB};
            break;
        }
        leftSum += weights.left;
        rightSum += weights.right;
    }
    for (Weights& weights : m_weights) {
        weights.left /= leftSum;
        weights.right /= rightSum;
    }
}

void StereoMix::mix(const float* input, std::size_t frameCount, float* output) const {
    const auto channels = static_cast<std::size_t>(m_channels);
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        float left = 0.0f;
        float right = 0.0f;
        const float* samples = input + frame * channels;
        for (std::size_t channel = 0; channel < channels; ++channel) {
            const float sample = limited(samples[channel]);
            left += sample * m_weights[channel].left;
            right += sample * m_weights[channel].right;
        }
        output[2 * frame] = left;
        output[2 * frame + 1] = right;
    }
}

} // namespace audio
