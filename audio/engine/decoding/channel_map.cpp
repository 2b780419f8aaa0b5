/*
 * Turns libsndfile's channel-map positions into the speakers the stereo mix knows, for files of
 * three to kMostChannels channels. speakersOf() asks libsndfile for one position per channel and
 * maps each through speakerOf(). A failed query, or any single unnamed position, gives an empty
 * list, so the caller falls back to a mix chosen by channel count and order alone.
 */
#include "audio/engine/decoding/channel_map.h"

#include <optional>

namespace audio {
namespace {

std::optional<Speaker> speakerOf(int position) {
    switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        return Speaker::left;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        return Speaker::right;
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
    case SF_CHANNEL_MAP_AMBISONIC_B_W: // the omnidirectional part
        return Speaker::centre;
    case SF_CHANNEL_MAP_LFE:
        return Speaker::lfe;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    // Height channels fold onto the surround speaker on the same side.
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        return Speaker::leftSurround;
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        return Speaker::rightSurround;
    case SF_CHANNEL_MAP_REAR_CENTER:
    case SF_CHANNEL_MAP_TOP_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
        return Speaker::backCentre;
    // The directional ambisonic parts are accepted as Speaker::none, whereas an unknown position
    // rejects the whole map.
    case SF_CHANNEL_MAP_AMBISONIC_B_X:
    case SF_CHANNEL_MAP_AMBISONIC_B_Y:
    case SF_CHANNEL_MAP_AMBISONIC_B_Z:
        return Speaker::none;
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<Speaker> speakersOf(SNDFILE* handle, int channels) {
    if (channels <= 2 || channels > kMostChannels) {
        return {};
    }
    std::vector<int> positions(static_cast<std::size_t>(channels));
    // The size is given in bytes, one int per channel.
    if (sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                   static_cast<int>(positions.size() * sizeof(int))) != SF_TRUE) {
        return {};
    }
    std::vector<Speaker> speakers;
    for (const int position : positions) {
        const std::optional<Speaker> speaker = speakerOf(position);
        if (!speaker) {
            return {};
        }
        speakers.push_back(*speaker);
    }
    return speakers;
}

} // namespace audio
