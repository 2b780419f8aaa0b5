#pragma once

// Test sound files whose samples tell where they were taken from, and what a decoder
// gives back, measured.

#include "audio/engine/decoding/decoder.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace audio::testing {

// The value of every channel at a time in seconds.
using Signal = std::function<double(double seconds)>;

struct SignalFile {
    int format = 0; // libsndfile's SF_FORMAT_* container | encoding
    int rate = 44100;
    int channels = 2;
    double seconds = 1.0;
    int soundingChannel = -1;    // the one channel the signal is written to; -1: all
    std::vector<int> channelMap; // libsndfile's SF_CHANNEL_MAP_* of each channel, if any
};

// Writes the signal into path (the other channels silent when one sounds); throws
// std::runtime_error when libsndfile refuses.
void writeSignalFile(const std::string& path, const SignalFile& file, const Signal& signal);

// libsndfile formats of the tests' files.
int wavFloatFormat();
int flacFormat();
int mp3Format();
int oggFormat();

// Every frame up to the end, read in chunks of an odd size so chunk edges fall anywhere.
std::vector<float> readAll(Decoder& decoder);

struct Measure {
    double frequency = 0.0; // Hz, from rising zero crossings
    double peak = 0.0;      // largest absolute sample
};

// One side (0 left, 1 right) of the stereo frames [first, first + count).
Measure measure(const std::vector<float>& frames, std::size_t side, std::size_t first,
                std::size_t count);

} // namespace audio::testing
