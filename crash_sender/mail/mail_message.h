#pragma once

#include <string>
#include <string_view>

#include "mail_job.h"

namespace crash_mail {

// The pieces of the crash mail's MIME message, each sent as one unit after DATA.

constexpr std::string_view kMimeBoundary = "KkK170891tpbkKk__FV_KKKkkkjjwq";

// The boundary for a message whose text part is `preparedBody`: kMimeBoundary when
// the text does not contain it, otherwise kMimeBoundary with random letters appended
// until it does not, so that no text a user types can end the part early and add
// parts of its own. (Base64 lines of the attachments cannot contain a boundary.)
std::string mimeBoundary(std::string_view preparedBody);

// The description as the text part carries it: every line break (CR LF, a lone CR
// or a lone LF) CR LF, as RFC 5321 2.3.8 requires, so that no "\r.\r\n" can end
// the data early at a lenient server; every line that is exactly "." turned into
// "*"; converted with AnsiToUtf8.
std::string prepareBody(std::string_view body);

// From, To, Subject (encoded when it is not plain ASCII), Date (now), a new
// Message-ID and the multipart header with `boundary`, then an empty line and one
// more.
std::string headerUnit(const MailJob& job, std::string_view boundary);

// The UTF-8 text part. Sent as it is, with the leading dot of every line doubled
// (RFC 5321 4.5.2) so that the receiver gets the text as typed; when a line is too
// long for SMTP (over 998 octets) the part is Base64-encoded instead.
std::string textPartUnit(std::string_view preparedBody, std::string_view boundary);

// The header of the part that carries the file at `path`; its name is quoted, or
// encoded when it is not plain ASCII (see attachmentNameParameters).
std::string attachmentHeaderUnit(std::string_view path, std::string_view boundary);

// Ends the last part; the CR LF that begins the end-of-data command ends its line.
std::string closingUnit(std::string_view boundary);

// The file name of `path`: what follows its last "/" or "\" (all of it when it has
// neither).
std::string_view attachmentName(std::string_view path);

// `address` for MAIL FROM and RCPT TO: the part in angle brackets when it has one
// ("Name <a@b>" gives "<a@b>"), otherwise the address put in angle brackets.
std::string envelopeAddress(std::string_view address);

// A value for a one-line header: converted with AnsiToUtf8, and CR and LF turned
// into blanks so that a value cannot end the header or the command it is put in.
std::string singleLine(std::string_view text);

} // namespace crash_mail
