/*
 * Checks that Decoder::open refuses each broken or unusable path with a specific EngineResult and
 * leaves the decoder pointer null. Each case's MakeFile builds its file, or only its path, in a
 * fresh scratch folder. The cases cover missing paths, things that are not regular readable files,
 * text and noise under audio names, truncated or malformed headers, and rates and channel counts
 * outside the supported range. A case flagged rootReadsIt is skipped when the effective user is
 * root.
 */
#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/tests/damaged_files.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace audio {
namespace {

namespace fs = std::filesystem;
using namespace audio::testing;
using platform::testing::readFile;

// One refusal: how to make the file and the result open must give for it.
struct RefusalCase {
    const char* name;
    MakeFile make;
    EngineResult expected;
    bool rootReadsIt = false; // root reads any file: the case is skipped for root
};

class DecoderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecoderRefusalTest, IsRefusedWithItsResult) {
    // An effective user id of 0 means root, whose reads ignore permission bits.
    if (GetParam().rootReadsIt && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    platform::testing::ScratchDirectory scratch;
    const fs::path path = GetParam().make(scratch.path());
    std::unique_ptr<Decoder> decoder;
    const EngineResult result = Decoder::open(path.string(), decoder);
    // On mismatch, both results are printed by name.
    EXPECT_EQ(result, GetParam().expected)
        << engineResultName(result) << " instead of " << engineResultName(GetParam().expected);
    // A refused open must not hand back a decoder.
    EXPECT_EQ(decoder, nullptr);
}

const RefusalCase kRefusalCases[] = {
    {"missing", [](const fs::path& folder) { return folder / "missing.wav"; },
     EngineResult::fileNotFound},
    {"in_a_missing_folder", [](const fs::path& folder) { return folder / "no" / "tone.wav"; },
     EngineResult::fileNotFound},
    {"under_a_file",
     [](const fs::path& folder) { return withBytes(folder, "file", "x") / "tone.wav"; },
     EngineResult::fileNotFound},
    {"empty", [](const fs::path& folder) { return withBytes(folder, "empty.wav", ""); },
     EngineResult::unreadableFile},
    {"folder",
     [](const fs::path& folder) {
         // A directory carrying an audio file's name.
         fs::create_directory(folder / "folder.wav");
         return folder / "folder.wav";
     },
     EngineResult::unreadableFile},
    {"fifo",
     [](const fs::path& folder) {
         ::mkfifo((folder / "fifo.wav").c_str(), 0600);
         // A FIFO with no writer; under POSIX, opening one for reading blocks until a writer
         // appears, so the test would hang if open waited on it.
         return folder / "fifo.wav";
     },
     EngineResult::unreadableFile},
    {"without_read_permission",
     [](const fs::path& folder) {
         const fs::path path = withBytes(folder, "locked.wav", toneWav(folder));
         // Removing every permission bit makes the file unreadable for anyone but root, which is
         // why this case sets rootReadsIt.
         fs::permissions(path, fs::perms::none);
         return path;
     },
     EngineResult::unreadableFile, true},
    {"text_named_wav",
     [](const fs::path& folder) { return withBytes(folder, "text.wav", "just some words\n"); },
     EngineResult::unsupportedFormat},
    {"text_named_mp3",
     [](const fs::path& folder) { return withBytes(folder, "text.mp3", "just some words\n"); },
     EngineResult::unsupportedFormat},
    {"text_named_ogg",
     [](const fs::path& folder) { return withBytes(folder, "text.ogg", "just some words\n"); },
     EngineResult::unsupportedFormat},
    // mpg123 gives up on noise behind a frame header after searching it for frames (a
    // megabyte takes some 25 ms); libsndfile does not take noise behind a tag for mp3.
    {"frame_header_then_noise_named_mp3",
     [](const fs::path& folder) {
         // The frame header is followed by a mebibyte (1 << 20 bytes) of noise.
         return withBytes(folder, "sync.mp3", "\xFF\xFB\x90\x64" + randomBytes(1 << 20));
     },
     EngineResult::unreadableFile},
    {"tag_then_noise_named_mp3",
     [](const fs::path& folder) {
         // The explicit length of 10 keeps the embedded NUL bytes, which a plain C string would
         // stop at.
         return withBytes(folder, "tag.mp3",
                          std::string("ID3\x03\0\0\0\0\0\0", 10) + randomBytes(1 << 20));
     },
     EngineResult::unsupportedFormat},
    {"header_cut_short",
     [](const fs::path& folder) {
         // Keeps only the first 30 bytes, which cuts the file inside its header.
         return withBytes(folder, "short.wav", toneWav(folder).substr(0, 30));
     },
     EngineResult::unreadableFile},
    {"header_without_data",
     [](const fs::path& folder) {
         const std::string wav = toneWav(folder);
         // Keeps every byte before the "data" tag, so the header has no data chunk.
         return withBytes(folder, "nodata.wav", wav.substr(0, wav.find("data")));
     },
     EngineResult::unreadableFile},
    // Regression (found by fuzzing): libsndfile refused these too, but lost the Vorbis
    // decoder's setup each time, which LeakSanitizer reports in the sanitized build.
    {"ogg_cut_in_its_headers", cutTone("cut.ogg", ToneFormat::ogg, 2.0, 0.3),
     EngineResult::unreadableFile},
    {"ogg_comment_header_miscounted",
     [](const fs::path& folder) {
         // A fraction of 1.0 keeps the whole file; cutTone serves here only to write the ogg.
         const fs::path path = cutTone("comment.ogg", ToneFormat::ogg, 0.5, 1.0)(folder);
         std::string ogg = readFile(path);
         // The vendor string's length, just after the comment header's mark.
         const std::size_t length = ogg.find("\x03vorbis") + 7;
         // Lowering the vendor string's length by one makes the comment header's own byte count
         // disagree with its contents.
         ogg[length] = char(ogg[length] - 1);
         return withBytes(folder, "comment.ogg", ogg);
     },
     EngineResult::unreadableFile},
    // libsndfile itself refuses a header with no channels or a rate of 0 as malformed.
    {"no_channels", patchedWav(22, 0, 2), EngineResult::unreadableFile},
    {"nine_channels", signalFile("nine.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 9),
     EngineResult::unsupportedFormat},
    {"rate_zero", patchedWav(24, 0, 4), EngineResult::unreadableFile},
    {"rate_too_low", patchedWav(24, 999, 4), EngineResult::unsupportedFormat},
    {"rate_too_high", signalFile("fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 400000, 2),
     EngineResult::unsupportedFormat},
};

// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(decoder, DecoderRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace audio
