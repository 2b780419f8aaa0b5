#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/tests/damaged_files.h"
#include "audio/engine/decoding/tests/sound_samples.h"
#include "audio/engine/output_format.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>

namespace audio {
namespace {

namespace fs = std::filesystem;
using namespace audio::testing;
using platform::testing::readFile;
using platform::testing::writeFile;

struct DamagedCase {
    const char* name;
    MakeFile make;
    double leastSeconds; // of audio read before the end
    double mostSeconds;
    double mostClaimedSeconds; // the length the decoder answers
};

class DecoderDamagedFileTest : public ::testing::TestWithParam<DamagedCase> {};

// A file cut short or claiming more than it holds reads what it has, then ends; one
// of random bytes reads as little noise or is refused, but never runs on.
TEST_P(DecoderDamagedFileTest, ReadsWhatItHoldsThenEnds) {
    platform::testing::ScratchDirectory scratch;
    const fs::path path = GetParam().make(scratch.path());
    std::unique_ptr<Decoder> decoder;
    const EngineResult result = Decoder::open(path.string(), decoder);
    if (GetParam().leastSeconds == 0.0 && result != EngineResult::ok) {
        EXPECT_EQ(decoder, nullptr);
        return;
    }
    ASSERT_EQ(result, EngineResult::ok) << engineResultName(result);
    const double seconds = double(readAll(*decoder).size() / kFrameSamples) / kOutputRate;
    EXPECT_GE(seconds, GetParam().leastSeconds);
    EXPECT_LE(seconds, GetParam().mostSeconds);
    EXPECT_LE(decoder->lengthMilliseconds(), 1000.0 * GetParam().mostClaimedSeconds);
    EXPECT_LE(decoder->lengthFrames(), GetParam().mostClaimedSeconds * kOutputRate);
    EXPECT_EQ(decoder->seek(100), EngineResult::ok);
    float frame[kFrameSamples];
    EXPECT_LE(decoder->read(frame, 1), 1u);
}

// Lengths: wav's is what its data holds, whatever its header claims; mp3's is what its
// header claims; an ogg whose last page is gone, or a claim of more than a week, has no
// known length (0).
const DamagedCase kDamagedCases[] = {
    {"wav_data_cut_in_half", cutTone("half.wav", ToneFormat::wav, 0.5, 0.5), 0.24, 0.26, 0.26},
    {"wav_data_cut_inside_a_frame", cutTone("odd.wav", ToneFormat::wav, 0.5, 0.7001), 0.34, 0.36,
     0.36},
    {"wav_claiming_4_GB",
     [](const fs::path& folder) {
         std::string wav = toneWav(folder);
         putLittleEndian(wav, 4, 0xFFFFFFF0, 4);
         putLittleEndian(wav, dataSizeOffset(wav), 0xFFFFFFC0, 4);
         return withBytes(folder, "huge.wav", wav);
     },
     kShortToneSeconds, kShortToneSeconds, kShortToneSeconds},
    // FLAC's stream header counts 36 bits of frames: 2^36 - 1 at 44100 Hz is 18 days.
    {"flac_claiming_18_days",
     [](const fs::path& folder) {
         const fs::path path =
             signalFile("long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2)(folder);
         std::string flac = readFile(path);
         // "fLaC", a block header, then stream info: the count is the low 4 bits of
         // its 14th byte and the 4 bytes after it.
         flac[8 + 13] = char(flac[8 + 13] | 0x0F);
         putLittleEndian(flac, 8 + 14, 0xFFFFFFFF, 4);
         writeFile(path, flac);
         return path;
     },
     0.09, 0.11, 0.0},
    {"mp3_cut_in_half", cutTone("half.mp3", ToneFormat::mp3, 2.0, 0.5), 0.8, 1.1, 2.0},
    {"ogg_cut_in_its_last_page", cutTone("cut.ogg", ToneFormat::ogg, 2.0, 0.9), 1.0, 2.0, 0.0},
    {"random_bytes_named_mp3",
     [](const fs::path& folder) { return withBytes(folder, "noise.mp3", randomBytes(65536)); }, 0.0,
     10.0, 10.0},
    {"random_bytes_named_ogg",
     [](const fs::path& folder) { return withBytes(folder, "noise.ogg", randomBytes(65536)); }, 0.0,
     10.0, 10.0},
    // mpg123 loses its footing in the noise and ends early, even before it.
    {"mp3_with_random_tail",
     [](const fs::path& folder) {
         const fs::path path = cutTone("tail.mp3", ToneFormat::mp3, 2.0, 0.5)(folder);
         writeFile(path, readFile(path) + randomBytes(65536));
         return path;
     },
     0.05, 10.0, 10.0},
};

INSTANTIATE_TEST_SUITE_P(decoder, DecoderDamagedFileTest, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace audio
