#pragma once

#include "mail_job.h"
#include "send_result.h"
#include "send_status.h"

namespace crash_mail {

// Sends `job` as one mail: TLS from the first byte on the job's implicit-TLS port,
// EHLO (HELO when EHLO is refused), STARTTLS and EHLO again when the server offers
// it (the server's certificate must be trusted and name the host); when a user is
// given, AUTH LOGIN (or PLAIN where the server offers PLAIN and not LOGIN), only
// inside TLS unless the job allows it in clear; one sender (with the message's size
// when the server announces SIZE, and no upload when the message is over the
// server's limit), one recipient, the MIME message, QUIT. Reports every step
// through `status` as a line and a change of the percentage and stops when `status`
// asks for cancellation. Returns SendResult::kSent when the server accepted the
// message and the QUIT, SendResult::kFailed for every kind of failure and for a cancellation
// requested at any time before it returns.
SendResult SmtpSendMail(const MailJob& job, SendStatus& status);

} // namespace crash_mail
