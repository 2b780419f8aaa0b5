/*
 * Frames SmtpSendMail with absolute progress posts, so progress reads 0 at the start and exactly
 * 100 at the end, whatever the send posted in between.
 */
#include "send_report_mail.h"

#include "smtp_send_mail.h"
#include "status_text.h"

namespace crash_mail {

SendResult SendReportMail(const MailJob& job, SendStatus& status) {
    status.PostStatus(kMailStarting, 0, false);
    const SendResult result = SmtpSendMail(job, status);
    status.PostStatus(resultLine(result), 100, false);
    return result;
}

} // namespace crash_mail
