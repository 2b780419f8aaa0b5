#pragma once

#include "mail_job.h"
#include "send_result.h"
#include "send_status.h"

namespace crash_mail {

// Sends the mail with SmtpSendMail between a first line (kMailStarting, 0 %) and a
// last one (resultLine, 100 %). Runs on the calling thread; stops as SmtpSendMail
// stops when `status` asks for cancellation.
SendResult SendReportMail(const MailJob& job, SendStatus& status);

} // namespace crash_mail
