#include "send_session.h"

#include <system_error>
#include <utility>

#include "crash_sender/mail/send_report_mail.h"
#include "crash_sender/report_cleanup.h"

namespace crash_sender {

SendSession::SendSession(ReportInputs inputs, crash_mail::MailJob job, MailSend send)
    : m_inputs(std::move(inputs))
    , m_job(std::move(job))
    , m_send(send ? std::move(send) : MailSend(crash_mail::SendReportMail)) {}

SendSession::~SendSession() {
    m_status.requestCancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SendSession::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        finish(crash_mail::SendResult::kFailed);
    }
}

void SendSession::cancel() {
    m_status.cancelSend();
}

crash_mail::StatusUpdate SendSession::takeStatus() {
    return m_status.TakeStatus();
}

void SendSession::run() {
    finish(m_send(m_job, m_status));
}

void SendSession::finish(crash_mail::SendResult result) {
    // The one place the report goes: after it reached the server, before anyone
    // hears of the end, so that nothing the owner does then can race it.
    if (result == crash_mail::SendResult::kSent) {
        DeleteAttachments(m_inputs, m_job);
    }
    m_status.PostEnd(result);
}

} // namespace crash_sender
