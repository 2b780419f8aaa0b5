/*
 * Runs the mail worker to its end and reduces its result to two verdicts, which are posted as the
 * final marker and then stored as the result. SendSupervisor blocks the calling thread;
 * StartSendSupervisor moves that wait onto a detached thread.
 */
#include "send_supervisor.h"

#include <system_error>
#include <thread>
#include <utility>

#include "crash_sender/mail/mail_worker.h"
#include "crash_sender/mail/smtp_send_mail.h"

namespace crash_sender {
namespace {

void postVerdict(crash_mail::SendStatus& status, int verdict) {
    // The marker is posted before setResult, so a poller sees the final marker with the worker's
    // result possibly still in place.
    status.PostMarker(verdict == kVerdictSent ? crash_mail::StatusMarker::kSuccess
                                              : crash_mail::StatusMarker::kFailure,
                      0, true);
    status.setResult(verdict);
}

} // namespace

int SendSupervisor(std::shared_ptr<const crash_mail::MailJob> job,
                   std::shared_ptr<crash_mail::SendStatus> status) {
    int verdict = kVerdictFailed;
    // If the worker did not start, nothing is waited for and the verdict stays failed.
    if (crash_mail::StartMailWorker(std::move(job), status) == crash_mail::kWorkerStarted) {
        status->waitWorkerFinished();
        if (status->result() == crash_mail::kMailSent) {
            verdict = kVerdictSent;
        }
    }
    postVerdict(*status, verdict);
    return verdict;
}

void StartSendSupervisor(std::shared_ptr<const crash_mail::MailJob> job,
                         std::shared_ptr<crash_mail::SendStatus> status) {
    try {
        // Detached: its end reaches the display through `status`, which the display
        // polls; nothing ever waits for the thread itself.
        std::thread([job, status] { SendSupervisor(job, status); }).detach();
    } catch (const std::system_error&) {
        // Thread creation threw, so the failure is posted on the caller's thread and a final
        // marker still arrives.
        postVerdict(*status, kVerdictFailed);
    }
}

bool isFinalMarker(crash_mail::StatusMarker marker) {
    return marker == crash_mail::StatusMarker::kSuccess ||
           marker == crash_mail::StatusMarker::kFailure;
}

} // namespace crash_sender
