/*
 * Reads WAV files back for the tests through libsndfile, and lists a folder's names sorted so that
 * tests can compare them with ElementsAre whatever order the directory gives.
 */
#include "wav_reading.h"

#include <algorithm>
#include <string>

namespace audio_play_test {

WavRead readWav(const std::filesystem::path& path) {
    WavRead read;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &read.info);
    if (file == nullptr) {
        return read;
    }
    read.opened = true;
    read.samples.resize(static_cast<std::size_t>(read.info.frames * read.info.channels));
    const sf_count_t frames = sf_readf_short(file, read.samples.data(), read.info.frames);
    // Shrinks the buffer to the frames actually read, which can be fewer than the header
    // announced.
    read.samples.resize(static_cast<std::size_t>(frames * read.info.channels));
    sf_close(file);
    return read;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace audio_play_test
