#pragma once

namespace crash_mail {

// How a crash mail's send ended: what the SMTP client returns and what the send
// session hands whoever shows the send. The lines that say it are made from it in
// status_text alone.
enum class SendResult {
    kSent,   // the server accepted the message and the QUIT
    kFailed, // every kind of failure, a cancellation included
};

} // namespace crash_mail
