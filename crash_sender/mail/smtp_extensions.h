#pragma once

#include <cstdint>
#include <string_view>

namespace crash_mail {

// What a server's EHLO reply offers that the crash mail makes use of.
struct SmtpExtensions {
    bool startTls = false;  // STARTTLS (RFC 3207)
    bool authLogin = false; // AUTH with the LOGIN mechanism
    bool authPlain = false; // AUTH with the PLAIN mechanism (RFC 4616)
    bool size = false;      // SIZE (RFC 1870): MAIL FROM may declare the message's size
    // The largest message the server takes, in octets; 0 when it named none, named 0
    // ("no fixed limit") or named something that is not a number.
    std::uint64_t sizeLimit = 0;
};

// Reads an EHLO reply as the server sent it (lines "250-KEYWORD params", the last
// "250 KEYWORD params", separated by CR LF or LF). The first line greets and names
// the server, so it offers nothing. Keywords and mechanisms are compared without
// regard to ASCII case; "AUTH=" (a form older servers send) counts as "AUTH". A size
// limit too large for 64 bits counts as none. Anything else is ignored.
SmtpExtensions parseEhloReply(std::string_view reply);

} // namespace crash_mail
