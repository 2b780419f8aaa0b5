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
// or a lone LF) CR LF, the canonical form of text (RFC 2046 4.1.1), so that every
// reader shows the same lines; every line that is exactly "." turned into "*", as
// reports have always come; converted with AnsiToUtf8.
std::string prepareBody(std::string_view body);

// From, To, Subject (encoded when it is not plain ASCII), Date (now), a new
// Message-ID and the multipart header with `boundary`, then an empty line and one
// more.
std::string headerUnit(const MailJob& job, std::string_view boundary);

// The UTF-8 text part, Base64-encoded in lines of 76 characters and declared so.
// Every octet of it is 7-bit, so a server that refuses undeclared 8-bit data takes
// any description, no line is too long for SMTP and none begins with a dot; mail
// readers decode it back to the text as typed.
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
