#pragma once

// The speakers a file's channel map names, for the stereo mix.

#include "audio/engine/decoding/stereo_mix.h"

#include <sndfile.h>

#include <vector>

namespace audio {

// Each channel's speaker, from libsndfile's channel map of the open file; empty for
// two channels or fewer, more than kMostChannels, no map, or a position without a name.
std::vector<Speaker> speakersOf(SNDFILE* handle, int channels);

} // namespace audio
