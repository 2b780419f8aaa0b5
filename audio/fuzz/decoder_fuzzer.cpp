// libFuzzer entry: any bytes as a sound file, decoded to the end, then sought and read
// again.
//
// Byte 0 chooses the file's name, which libsndfile consults when the bytes alone do
// not tell the format (bits 0-1: .wav, .mp3, .ogg or .flac); the rest is the file.
// The file is written into a folder made once per process and removed at exit.
//
// Failures it reports besides crashes and leaks: a read that answers more frames than
// asked, a decoder that still gives frames after its end.

#include "audio/engine/decoding/decoder.h"
#include "audio/engine/output_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 4> kNames{"input.wav", "input.mp3", "input.ogg", "input.flac"};
constexpr std::size_t kChunkFrames = 4096;
// Reading stops here: a few bytes of Vorbis may rightly hold minutes of silence, and a
// run should stay quick.
constexpr std::uint64_t kMostFrames = std::uint64_t{1} << 21;

fs::path g_folder;

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
}

// Reads up to `most` frames in chunks; answers how many came.
std::uint64_t readFrames(audio::Decoder& decoder, std::uint64_t most) {
    static std::vector<float> chunk(kChunkFrames * audio::kFrameSamples);
    std::uint64_t total = 0;
    while (total < most) {
        const std::size_t got = decoder.read(chunk.data(), kChunkFrames);
        if (got > kChunkFrames) {
            std::abort(); // more than asked
        }
        total += got;
        if (got < kChunkFrames) {
            if (decoder.read(chunk.data(), 1) != 0) {
                std::abort(); // frames after the end
            }
            break;
        }
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "audio-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const fs::path path = g_folder / kNames[data[0] & 3];
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));

    std::unique_ptr<audio::Decoder> decoder;
    if (audio::Decoder::open(path.string(), decoder) != audio::EngineResult::ok) {
        fs::remove(path);
        return 0;
    }
    const std::uint32_t length = decoder->lengthMilliseconds();
    readFrames(*decoder, kMostFrames);
    for (const std::uint32_t position : {length / 2, 0u, length, length + 1000, 7u}) {
        decoder->seek(position);
        readFrames(*decoder, kChunkFrames * 2);
    }
    decoder.reset();
    fs::remove(path);
    return 0;
}
