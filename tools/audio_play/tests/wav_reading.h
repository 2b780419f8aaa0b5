#pragma once

// WAV files read back with libsndfile, a reader independent of the one that wrote them.

#include <cstdint>
#include <filesystem>
#include <vector>

#include <sndfile.h>

namespace audio_play_test {

struct WavRead {
    bool opened = false;
    SF_INFO info{};
    std::vector<std::int16_t> samples; // interleaved, as many channels as info says
};

WavRead readWav(const std::filesystem::path& path);

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

} // namespace audio_play_test
