#pragma once

// Files a decoder must refuse or survive, made in a test's scratch folder: bytes of
// every kind under a name, and tone files cut short or with a patched header.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "audio/testing/tone_file.h"

namespace audio::testing {

inline constexpr double kShortToneSeconds = 0.5;

// Makes a file in the folder and answers its path (which need not exist).
using MakeFile = std::function<std::filesystem::path(const std::filesystem::path& folder)>;

// The bytes of a kShortToneSeconds 16-bit stereo wav at 44100 Hz.
std::string toneWav(const std::filesystem::path& folder);

// Writes value's low `size` bytes, least significant first, over bytes from offset.
void putLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value, int size);

// Offset of a wav's data chunk size field.
std::size_t dataSizeOffset(const std::string& wav);

// The same pseudo-random bytes on every run.
std::string randomBytes(std::size_t size);

// Writes the bytes as folder/name and answers the path.
std::filesystem::path withBytes(const std::filesystem::path& folder, const char* name,
                                const std::string& bytes);

// The tone wav with its fmt chunk patched: the 16-bit channel count at 22 or the
// 32-bit rate at 24.
MakeFile patchedWav(std::size_t offset, std::uint32_t value, int size);

// A tenth of a second of a constant level through libsndfile in any format.
MakeFile signalFile(const char* name, int format, int rate, int channels);

// A tone file of the format and length cut to `fraction` of its bytes.
MakeFile cutTone(const char* name, ToneFormat format, double seconds, double fraction);

} // namespace audio::testing
