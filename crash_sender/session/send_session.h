#pragma once

#include <functional>
#include <thread>

#include "crash_sender/mail/mail_job.h"
#include "crash_sender/mail/send_result.h"
#include "crash_sender/mail/send_status.h"
#include "crash_sender/report_inputs.h"

namespace crash_sender {

// How a session sends its mail: by default crash_mail::SendReportMail. Runs on the
// session's send thread with no lock of the session held; posts its lines to
// `status`, returns once `status` asks for cancellation, and its result is the
// send's.
using MailSend =
    std::function<crash_mail::SendResult(const crash_mail::MailJob&, crash_mail::SendStatus&)>;

// One crash mail from start to cleanup, without windows: LumCrashSender's progress
// dialog and crash-mail both show one.
//
// The send runs on a thread of the session's own. When it returns, that thread
// deletes the report (the job's attachments, then their folder when empty) if the
// send succeeded and the delete flag was set, exactly once; a failed or cancelled
// send keeps it. Then it posts the end (SendStatus::PostEnd) with the send's result.
// The owner learns everything from takeStatus: the lines, and with the end's line
// the result. The session calls nobody back.
//
// Threads: the owner's thread (the one that made the session: the GUI thread, or
// crash-mail's main thread) calls the constructor, start, takeStatus, job and the
// destructor; cancel may come from any thread (crash-mail's signal thread).
class SendSession {
public:
    // `inputs` as FillMailJob left them, `job` as FillMailJob made it; `send` empty:
    // crash_mail::SendReportMail.
    SendSession(ReportInputs inputs, crash_mail::MailJob job, MailSend send = {});
    // Cancels a send that still runs and waits for its thread, which returns within
    // a slice of its waits; a send that has already ended has done its cleanup.
    ~SendSession();
    SendSession(const SendSession&) = delete;
    SendSession& operator=(const SendSession&) = delete;

    // Starts the send; once. When no thread can be made, the send ends at once as
    // failed, without a line before its end.
    void start();

    // The user's cancellation: posts the cancel marker and asks the send to stop,
    // once; after the end it does nothing. Any thread.
    void cancel();

    // The lines posted since the last call; their result is set once the end is
    // among them. Owner's thread.
    crash_mail::StatusUpdate takeStatus();

    // The job as it is sent. It never changes, so any thread may read it.
    const crash_mail::MailJob& job() const { return m_job; }

private:
    void run();
    void finish(crash_mail::SendResult result);

    const ReportInputs m_inputs;
    const crash_mail::MailJob m_job;
    const MailSend m_send;
    crash_mail::SendStatus m_status;
    bool m_started = false;
    std::thread m_thread;
};

} // namespace crash_sender
