#pragma once

#include <memory>

#include "crash_sender/mail/mail_job.h"
#include "crash_sender/mail/send_status.h"

namespace crash_sender {

// SendSupervisor's and StartSendSupervisor's verdicts, also left in
// SendStatus::result once the final marker is posted.
constexpr int kVerdictSent = 0;
constexpr int kVerdictFailed = 1;

// The supervisor's body: starts the mail worker for `job`, waits without time-out
// for its end and posts the final marker through `status` (StatusMarker::kSuccess
// when the worker's result is kMailSent, StatusMarker::kFailure otherwise, also when
// no worker thread could be started), amount 0, relative. Then sets the status's
// result to the verdict and returns it (kVerdictSent or kVerdictFailed); whoever
// polls the status takes the verdict from the marker, as the result may still be
// the worker's when the marker arrives.
int SendSupervisor(std::shared_ptr<const crash_mail::MailJob> job,
                   std::shared_ptr<crash_mail::SendStatus> status);

// Runs SendSupervisor on a thread of its own, which shares ownership of `job` and
// `status` and so may outlive the caller; its end shows as the final marker in
// `status`. When no thread can be created, posts the failure marker itself and sets
// the result, so that a final marker always follows. Returns at once.
void StartSendSupervisor(std::shared_ptr<const crash_mail::MailJob> job,
                         std::shared_ptr<crash_mail::SendStatus> status);

// True for the two markers that end a send.
bool isFinalMarker(crash_mail::StatusMarker marker);

} // namespace crash_sender
