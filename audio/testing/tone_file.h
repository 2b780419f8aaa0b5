#pragma once

// Sound files and captures for tests: tones written with libsndfile in each format the
// engine plays, and what SDL's disk driver recorded, read back as samples.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio::testing {

enum class ToneFormat { wav, mp3, ogg };

struct Tone {
    double frequency = 440.0; // Hz
    double seconds = 1.0;
    double amplitude = 0.8; // of full scale
    int rate = 44100;       // the file's own frame rate
    int channels = 2;
};

// The extension, with its dot, by which the engine knows a format: ".wav", ".mp3",
// ".ogg".
const char* toneExtension(ToneFormat format);

// Writes a sine tone into path in the given format; throws std::runtime_error when
// libsndfile refuses.
void writeToneFile(const std::string& path, ToneFormat format, const Tone& tone);

// The samples SDL's disk driver wrote to path: native-endian signed 16-bit, interleaved
// stereo at the engine's output rate. An absent file reads as no samples.
std::vector<std::int16_t> readDiskCapture(const std::string& path);

// The largest absolute sample of frames [firstFrame, firstFrame + frameCount) of an
// interleaved stereo capture, as a fraction of full scale (frames past the end count
// as silence).
double peakLevel(const std::vector<std::int16_t>& samples, std::size_t firstFrame,
                 std::size_t frameCount);

} // namespace audio::testing
