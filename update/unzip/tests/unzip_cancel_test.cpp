// UnzipCancel, as Update calls it while OnUpdateFile runs on another thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "archive_builder.h"
#include "platform/testing/test_files.h"
#include "unzip_library.h"
#include "update/unzip/unzip_exports.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::readFile;
using platform::testing::writeFile;

// One parameter set: label names the test instance, name is the huge member's path inside the
// archive, and bytes is its size in zeros.
struct HugeMember {
    const char* label;
    const char* name;
    std::uint64_t bytes; // seconds of work even where zeros inflate at gigabytes a second
};

// The huge member is written, or refused (its name climbs out) and read past.
class UnzipCancelTest : public ::testing::TestWithParam<HugeMember> {};

TEST_P(UnzipCancelTest, StopsInTheMiddleOfAHugeMemberAndLeavesNoPartialFile) {
    const unzip_test::UnzipLibrary library;
    ASSERT_TRUE(library.loaded()) << library.error();
    ASSERT_NE(library.unzipCancel, nullptr);
    const platform::testing::ScratchDirectory scratch;
    const fs::path target = scratch.path() / "target";
    // huge.bin exists beforehand so the test can check that a cancelled member never replaces it.
    writeFile(target / "huge.bin", "the old huge.bin");
    const std::string archive = (scratch.path() / "huge.tar.gz").string();
    // The small first.txt precedes the huge member, so it is unpacked before any cancel arrives.
    writeFile(archive, unzip_test::buildZeroTarGz(
                           {{"first.txt", "first", 0}, {GetParam().name, "", GetParam().bytes}}));
    const fs::path previousFolder = fs::current_path();
    // OnUpdateFile unpacks into the current directory; the old folder is restored before any
    // ASSERT can return early.
    fs::current_path(target);

    // None of the kUnzip results is 1, so the check on result fails unless the call really
    // returned.
    std::atomic<int> result{1};
    std::atomic<bool> returned{false};
    std::thread call([&] {
        result = library.onUpdateFile(archive.c_str());
        returned = true;
    });
    // A request for another archive leaves this one alone.
    library.unzipCancel((scratch.path() / "other.tar.gz").c_str());
    // The pause lets the call start and register itself, because UnzipCancel does nothing for a
    // call not yet running.
    std::this_thread::sleep_for(300ms);
    const bool stillRunning = !returned;
    // The time is taken just before the cancel, so took measures only how long the call needs to
    // stop.
    const auto cancelled = std::chrono::steady_clock::now();
    library.unzipCancel(archive.c_str());
    call.join();
    const auto took = std::chrono::steady_clock::now() - cancelled;
    fs::current_path(previousFolder);

    ASSERT_TRUE(stillRunning) << "the member must take longer than 0.3 s to unpack";
    EXPECT_EQ(result, kUnzipCancelled);
    EXPECT_LT(took, 3s);
    // The progress reads 1.0 once the call has returned, even after a cancel.
    EXPECT_EQ(library.unzipComplete(archive.c_str()), 1.0f);
    EXPECT_EQ(readFile(target / "first.txt"), "first"); // unpacked before the request: kept
    // In the Refused case the name "../huge.bin" would climb out of target, and this file must
    // still be untouched.
    EXPECT_EQ(readFile(target / "huge.bin"), "the old huge.bin");
    std::vector<std::string> left;
    // Listing target shows that no temporary or partial file remains beside the two expected ones.
    for (const auto& entry : fs::directory_iterator(target)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"first.txt", "huge.bin"}));
}

// The sizes are 8 GiB and 32 GiB; the lambda names each instance by its label.
INSTANTIATE_TEST_SUITE_P(
    WrittenOrRefused, UnzipCancelTest,
    ::testing::Values(HugeMember{"Written", "huge.bin", std::uint64_t{8} << 30},
                      HugeMember{"Refused", "../huge.bin", std::uint64_t{32} << 30}),
    [](const auto& instance) { return std::string(instance.param.label); });

} // namespace
