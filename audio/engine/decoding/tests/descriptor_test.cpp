#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/tests/damaged_files.h"
#include "audio/engine/decoding/tests/sound_samples.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Closes of a descriptor that was not open, anywhere in the process (libsndfile closes
// -1 for a file's absent resource fork: that one is no descriptor and not counted).
std::atomic<int> g_closesOfClosedDescriptors{0};

} // namespace

// Stands in for libc's close in this test program (libsndfile's calls included), so a
// descriptor closed twice shows even when nothing reused its number in between.
extern "C" int close(int descriptor) {
    const long result = ::syscall(SYS_close, descriptor);
    if (result != 0 && errno == EBADF && descriptor >= 0) {
        ++g_closesOfClosedDescriptors;
    }
    return result == 0 ? 0 : -1;
}

namespace audio {
namespace {

namespace fs = std::filesystem;
using namespace audio::testing;

std::size_t openDescriptors() {
    return std::size_t(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

struct DescriptorCase {
    const char* name;
    MakeFile make;
    EngineResult expected;
};

class DecoderDescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

// Regression: a file libsndfile refused had its descriptor closed twice, once by
// libsndfile and once by the decoder.
TEST_P(DecoderDescriptorTest, OpenClosesItsDescriptorOnce) {
    platform::testing::ScratchDirectory scratch;
    const fs::path path = GetParam().make(scratch.path());
    const std::size_t descriptorsBefore = openDescriptors();
    g_closesOfClosedDescriptors = 0;
    {
        std::unique_ptr<Decoder> decoder;
        EXPECT_EQ(Decoder::open(path.string(), decoder), GetParam().expected);
        if (decoder != nullptr) {
            EXPECT_GT(readAll(*decoder).size(), 0u);
        }
    }
    EXPECT_EQ(g_closesOfClosedDescriptors, 0);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

const DescriptorCase kDescriptorCases[] = {
    {"text_named_wav",
     [](const fs::path& folder) { return withBytes(folder, "text.wav", "just some words\n"); },
     EngineResult::unsupportedFormat},
    {"header_cut_short",
     [](const fs::path& folder) {
         return withBytes(folder, "short.wav", toneWav(folder).substr(0, 30));
     },
     EngineResult::unreadableFile},
    {"ogg_cut_in_its_headers", cutTone("cut.ogg", ToneFormat::ogg, 2.0, 0.3),
     EngineResult::unreadableFile},
    {"tone_read_to_its_end",
     [](const fs::path& folder) { return withBytes(folder, "tone.wav", toneWav(folder)); },
     EngineResult::ok},
};

INSTANTIATE_TEST_SUITE_P(decoder, DecoderDescriptorTest, ::testing::ValuesIn(kDescriptorCases),
                         [](const auto& test) { return std::string(test.param.name); });

class DecoderConcurrentOpenTest : public ::testing::TestWithParam<int> {};

// Regression: libsndfile keeps the error of a failed open in a global, so opens on
// several threads at once got each other's results (a text file "cannot be read", a
// cut header "not a supported format").
TEST_P(DecoderConcurrentOpenTest, EachOpenGetsItsOwnResult) {
    platform::testing::ScratchDirectory scratch;
    std::vector<std::pair<fs::path, EngineResult>> files;
    for (const DescriptorCase& file : kDescriptorCases) {
        files.emplace_back(file.make(scratch.path()), file.expected);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < GetParam(); ++thread) {
        threads.emplace_back([&, thread] {
            for (std::size_t round = 0; round < 200; ++round) {
                const auto& [path, expected] = files[(std::size_t(thread) + round) % files.size()];
                std::unique_ptr<Decoder> decoder;
                if (Decoder::open(path.string(), decoder) != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(decoder, DecoderConcurrentOpenTest, ::testing::Values(2, 4),
                         [](const auto& test) { return std::to_string(test.param) + "_threads"; });

} // namespace
} // namespace audio
