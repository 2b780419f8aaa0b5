/*
 * Checks that creepPeriod derives its period from the first attachment alone: its size in whole
 * KiB times 60 000 ms per 1024 KiB, truncated. So 512 KiB gives 30 000 ms, while under a KiB, an
 * empty or missing file, or a folder gives zero.
 */
#include "crash_sender/ui/creep_period.h"

#include <string>

#include <gtest/gtest.h>

#include "python_server.h"

namespace crash_sender_ui {
namespace {

using crash_mail::testing::ScratchDirectory;
using crash_mail::testing::writeFile;

struct PeriodCase {
    const char* name;
    long long size; // bytes of the first attachment; -1: missing, -2: a folder
    long long periodMs;
};

class CreepPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(CreepPeriodTest, FollowsTheFirstAttachmentsWholeKib) {
    const auto& param = GetParam();
    ScratchDirectory scratch;
    const auto path = scratch.path() / "a_report.dmp";
    // The size field's negative codes pick the path's state: -2 puts a folder there, and -1 leaves
    // it absent.
    if (param.size == -2) {
        std::filesystem::create_directory(path);
    } else if (param.size >= 0) {
        writeFile(path, std::string(static_cast<std::size_t>(param.size), 'x'));
    }
    crash_mail::MailJob job;
    // The second attachment never exists, so each expected period shows that only the first is
    // measured.
    job.attachments = {path.string(), (scratch.path() / "b_missing.dmp").string()};
    EXPECT_EQ(creepPeriod(job).count(), param.periodMs);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CreepPeriodTest,
                         ::testing::Values(PeriodCase{"half_a_mib", 512 * 1024, 30'000},
                                           PeriodCase{"one_mib", 1024 * 1024, 60'000},
                                           // 1 KiB / 1024 * 60 000 = 58.59, truncated.
                                           PeriodCase{"kib_and_a_half", 1536, 58},
                                           PeriodCase{"under_a_kib", 1023, 0},
                                           PeriodCase{"empty", 0, 0}, PeriodCase{"missing", -1, 0},
                                           PeriodCase{"folder", -2, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// An empty attachment list yields zero rather than failing.
TEST(CreepPeriod, NoAttachmentIsZero) {
    EXPECT_EQ(creepPeriod(crash_mail::MailJob{}).count(), 0);
}

} // namespace
} // namespace crash_sender_ui
