/*
 * Turns interleaved frames of 1 to kMostChannels channels into interleaved stereo by giving each
 * channel a left and a right weight once, at construction, and then summing weighted samples per
 * frame in mix. The int constructor picks fixed weights for mono and stereo and derives the rest
 * from a stock layout table per channel order. The speaker constructor starts from that same
 * WAVE-order result and replaces it through weigh only when the named speakers feed at least one
 * side. An unsupported count sets m_channels to 0, which makes mix write silence.
 */
#include "audio/engine/decoding/stereo_mix.h"

#include <cmath>

namespace audio {
namespace {

// 1/sqrt(2), an amplitude factor whose square is 0.5, which is half the power.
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
// Rows are indexed by channels - 3 as in kWaveLayouts; only the order of the same speakers
// differs.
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

// The usual speakers of channels in [3, kMostChannels].
std::span<const Speaker> usualLayout(int channels, ChannelOrder order) {
    // Any order other than vorbis uses the WAVE table.
    const Layouts& layouts = order == ChannelOrder::vorbis ? kVorbisLayouts : kWaveLayouts;
    // Each row has kMostChannels slots and the unused ones are value-initialised to Speaker::left,
    // so the row is cut to the channel count; for example, 3 channels reads row 0 and keeps its
    // first 3 entries.
    return std::span(layouts[static_cast<std::size_t>(channels - 3)])
        .first(static_cast<std::size_t>(channels));
}

// Turns NaN and infinities into silence and clamps everything else to [-1, 1], so one bad sample
// cannot push a mixed side past full scale.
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
        // Mono goes unscaled to both sides.
        m_weights[0] = {1.0f, 1.0f};
    } else if (channels == 2) {
        m_weights[0] = {1.0f, 0.0f};
        m_weights[1] = {0.0f, 1.0f};
    } else if (channels > 2 && channels <= kMostChannels) {
        weigh(usualLayout(channels, order));
    } else {
        // A count of 0 makes the loop in mix run over no channels, so every output frame is 0, 0.
        m_channels = 0;
    }
}

StereoMix::StereoMix(std::span<const Speaker> speakers)
    : StereoMix(static_cast<int>(speakers.size()), ChannelOrder::wave) {
    // m_channels is 0 when the size exceeds kMostChannels, so weigh only ever sees at most
    // kMostChannels speakers and its weights array cannot overrun.
    if (m_channels > 2) {
        const std::array<Weights, kMostChannels> usual = m_weights;
        // On failure the usual layout of the count stays in effect.
        if (!weigh(speakers)) {
            m_weights = usual;
        }
    }
}

bool StereoMix::weigh(std::span<const Speaker> speakers) {
    // Starts from zeros so that lfe, none and any slots past speakers.size() contribute nothing.
    std::array<Weights, kMostChannels> weights{};
    float leftSum = 0.0f;
    float rightSum = 0.0f;
    for (std::size_t channel = 0; channel < speakers.size(); ++channel) {
        Weights& weight = weights[channel];
        switch (speakers[channel]) {
        case Speaker::left:
            weight = {1.0f, 0.0f};
            break;
        case Speaker::right:
            weight = {0.0f, 1.0f};
            break;
        case Speaker::centre:
        case Speaker::backCentre:
            weight = {kMinus3dB, kMinus3dB};
            break;
        case Speaker::lfe:
        case Speaker::none:
            break;
        case Speaker::leftSurround:
            weight = {kMinus3dB, 0.0f};
            break;
        case Speaker::rightSurround:
            weight = {0.0f, kMinus3dB};
            break;
        }
        leftSum += weight.left;
        rightSum += weight.right;
    }
    // For example, speakers of only lfe and none feed neither side, so there is nothing to
    // normalise.
    if (leftSum == 0.0f && rightSum == 0.0f) {
        return false;
    }
    // A side with no feed copies the other side's weights; for {leftSurround, none, lfe}, right
    // gets 0.7071 from the first channel.
    for (Weights& weight : weights) {
        if (leftSum == 0.0f) {
            weight.left = weight.right;
        }
        if (rightSum == 0.0f) {
            weight.right = weight.left;
        }
    }
    // A copied side shares its source's sum: in that example both scales are 0.7071 and the first
    // channel ends at {1, 1}.
    const float leftScale = leftSum == 0.0f ? rightSum : leftSum;
    const float rightScale = rightSum == 0.0f ? leftSum : rightSum;
    for (Weights& weight : weights) {
        // With L R C, leftSum is 1.7071, so L becomes 0.586 and C becomes 0.414 on the left; the
        // weights of a side then add to 1.
        weight.left /= leftScale;
        weight.right /= rightScale;
    }
    m_weights = weights;
    return true;
}

// Reads frameCount * m_channels floats from input and writes 2 * frameCount floats to output.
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
