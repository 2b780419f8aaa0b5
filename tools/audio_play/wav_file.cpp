/*
 * Builds the fixed 44-byte header of a 16-bit PCM WAV file and works out how much of a raw capture
 * fits under it. wavHeader fills the RIFF, fmt and data blocks at their fixed offsets through
 * putText and putNumber, taking channels and rate from the engine's output format. wavDataBytes
 * gives the data size that header must carry, so a caller works that out first and passes it in.
 */
#include "wav_file.h"

#include <algorithm>
#include <string_view>

#include "audio/engine/output_format.h"

namespace audio_play {
namespace {

using Header = std::array<unsigned char, kWavHeaderBytes>;

// The frame size used by the header and by wavDataBytes must equal the engine's channels of 16-bit
// samples, or the header would misdescribe the data.
static_assert(audio::kOutputChannels * sizeof(std::int16_t) == kWavFrameBytes);

void putText(Header& header, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
}

// WAV numbers are little-endian whatever the machine's order.
void putNumber(Header& header, std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        header[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

} // namespace

Header wavHeader(std::uint32_t dataBytes) {
    constexpr std::uint32_t kBitsPerSample = 16;
    constexpr std::uint32_t kRate = audio::kOutputRate;
    Header header{};
    putText(header, 0, "RIFF");
    // The RIFF size counts everything after its own field, which is 36 header bytes plus the
    // samples: 4000 data bytes give 4036.
    putNumber(header, 4, static_cast<std::uint32_t>(kWavHeaderBytes - 8) + dataBytes, 4);
    putText(header, 8, "WAVE");
    putText(header, 12, "fmt ");
    putNumber(header, 16, 16, 4); // the size of the PCM format block
    putNumber(header, 20, 1, 2);  // PCM
    putNumber(header, 22, audio::kOutputChannels, 2);
    putNumber(header, 24, kRate, 4);
    putNumber(header, 28, kRate * kWavFrameBytes, 4); // bytes a second
    putNumber(header, 32, kWavFrameBytes, 2);
    putNumber(header, 34, kBitsPerSample, 2);
    putText(header, 36, "data");
    putNumber(header, 40, dataBytes, 4);
    return header;
}

std::uint32_t wavDataBytes(std::uint64_t captureBytes) {
    const std::uint64_t whole = captureBytes / kWavFrameBytes * kWavFrameBytes;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, kMaxWavDataBytes));
}

} // namespace audio_play
