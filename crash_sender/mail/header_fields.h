#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace crash_mail {

// Header values of the crash mail that mail readers parse rather than show as they
// stand. Every input is UTF-8 (see AnsiToUtf8); every result is 7-bit ASCII.

// `when` as the Date header writes it (RFC 5322 3.3): local time with its numeric
// offset, e.g. "Tue, 07 Jan 2025 09:05:03 +0800". English day and month names
// whatever the process locale is.
std::string rfc5322Date(std::time_t when);

// A Message-ID value, angle brackets included, unique per call: random bits and the
// time to the nanosecond, "@" and the domain of `fromAddress` (a placeholder domain
// when it has none). Naming the sender's domain keeps the computer's name out of the
// mail.
std::string uniqueMessageId(std::string_view fromAddress);

// The whole "Subject: ..." header line, CR LF included. Printable ASCII that fits a
// line stays as it is; anything else becomes RFC 2047 "B" encoded words of whole
// UTF-8 characters, folded so that no line exceeds 76 characters.
std::string subjectHeader(std::string_view subject);

// The attachment's name as its part header carries it, in two parameters:
// `nameParameter` for Content-Type and `filenameParameter` for Content-Disposition,
// each starting with "; ". A name of printable ASCII without quote or backslash is
// the quoted filename alone. Any other name gets the RFC 2231 form
// filename*=UTF-8''percent-encoded, which readers take as it is, and an ASCII
// name="..." beside it (other characters as "_") for readers that know no RFC 2231;
// a second quoted filename would win over the encoded one in some readers, so the
// fallback goes into Content-Type.
struct AttachmentNameParameters {
    std::string nameParameter;
    std::string filenameParameter;
};
AttachmentNameParameters attachmentNameParameters(std::string_view name);

} // namespace crash_mail
