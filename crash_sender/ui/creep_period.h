#pragma once

#include <chrono>

#include "crash_sender/mail/mail_job.h"

namespace crash_sender_ui {

// The shortest creep period: a period of 0 would make the creep a busy loop.
constexpr std::chrono::milliseconds kShortestCreepPeriod{10};

// How often the progress bar creeps one step while the attachments are sent: the
// first attachment's size in whole KiB (of the size's low 32 bits) divided by 1024,
// as a float, times 60 000 ms, truncated, so 30 000 ms for 512 KiB. 0 when there is
// no attachment, or the first is missing or a folder.
std::chrono::milliseconds creepPeriod(const crash_mail::MailJob& job);

} // namespace crash_sender_ui
