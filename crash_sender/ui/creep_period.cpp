/*
 * Turns the first attachment's size, read with stat, into the progress bar's creep period; a job
 * without attachments, a failed stat or a folder gives 0.
 */
#include "creep_period.h"

#include <cstdint>

#include <sys/stat.h>

namespace crash_sender_ui {
namespace {

constexpr float kKibPerMib = 1024.0F;
constexpr float kMillisecondsPerMib = 60'000.0F;
constexpr unsigned kKibShift = 10;

} // namespace

std::chrono::milliseconds creepPeriod(const crash_mail::MailJob& job) {
    if (job.attachments.empty()) {
        return std::chrono::milliseconds{0};
    }
    struct stat entry {};
    if (::stat(job.attachments.begin()->c_str(), &entry) != 0 || S_ISDIR(entry.st_mode)) {
        return std::chrono::milliseconds{0};
    }
    // Example: 2 097 152 bytes >> 10 is 2048 KiB, / 1024 is 2.0, times 60 000 is 120 000 ms; 1500
    // bytes give 1 KiB and 58.59 ms, truncated to 58.
    const auto kib = static_cast<std::uint32_t>(entry.st_size) >> kKibShift;
    const float period = static_cast<float>(kib) / kKibPerMib * kMillisecondsPerMib;
    return std::chrono::milliseconds{static_cast<long long>(period)};
}

} // namespace crash_sender_ui
