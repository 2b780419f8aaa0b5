/*
 * Writes sine tones through libsndfile, reads raw disk-driver captures back as int16 samples, and
 * measures their peak. sndfileFormat and toneExtension switch over the same enum, so a new
 * ToneFormat needs both.
 */
#include "audio/testing/tone_file.h"

#include "audio/engine/output_format.h"
#include "platform/testing/test_files.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace audio::testing {
namespace {

// Each case returns; the throw catches values cast into the enum outside its three names.
int sndfileFormat(ToneFormat format) {
    switch (format) {
    case ToneFormat::wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case ToneFormat::mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case ToneFormat::ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    throw std::invalid_argument("unknown tone format");
}

} // namespace

const char* toneExtension(ToneFormat format) {
    switch (format) {
    case ToneFormat::wav:
        return ".wav";
    case ToneFormat::mp3:
        return ".mp3";
    case ToneFormat::ogg:
        return ".ogg";
    }
    throw std::invalid_argument("unknown tone format");
}

void writeToneFile(const std::string& path, ToneFormat format, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = sndfileFormat(format);
    // With no handle, sf_strerror(nullptr) reports why the open failed.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // Truncates: 0.5 s at 22050 gives 11025 frames.
    const auto frames = static_cast<sf_count_t>(tone.seconds * tone.rate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * tone.channels);
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        // Phase comes from the frame index rather than a running sum, so long tones do not drift.
        const double phase =
            2.0 * std::numbers::pi * tone.frequency * static_cast<double>(frame) / tone.rate;
        const auto value = static_cast<float>(tone.amplitude * std::sin(phase));
        // Every channel of a frame gets the same value.
        std::fill_n(samples.begin() + frame * tone.channels, tone.channels, value);
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // The file is closed before the count is checked, so a short write still closes it.
    sf_close(file);
    if (written != frames) {
        throw std::runtime_error("short write to " + path);
    }
}

std::vector<std::int16_t> readDiskCapture(const std::string& path) {
    const std::string bytes = platform::testing::readFile(path);
    // An odd trailing byte is dropped by the division.
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    // Copies bytes in native order through char, so the int16 buffer's alignment does not matter.
    std::copy_n(bytes.data(), samples.size() * sizeof(std::int16_t),
                reinterpret_cast<char*>(samples.data()));
    return samples;
}

double peakLevel(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                 std::size_t frameCount) {
    // Clamping both ends makes frames past the end silent; an empty range gives 0.
    const std::size_t first = std::min(samples.size(), firstFrame * kFrameSamples);
    const std::size_t last = std::min(samples.size(), (firstFrame + frameCount) * kFrameSamples);
    int peak = 0;
    for (std::size_t i = first; i < last; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    // 16384 gives 0.5.
    return peak / 32768.0;
}

} // namespace audio::testing
