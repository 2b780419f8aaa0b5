/*
 * Table-driven check of parseEhloReply. Each case pairs an EHLO reply with the SmtpExtensions
 * expected from it, and the loop compares the result field by field. The cases expect the first
 * line to be read as the greeting only, keywords to match whole and in any case, and only LOGIN
 * and PLAIN to count among AUTH mechanisms. A SIZE value that is malformed, negative or too large
 * still marks SIZE as offered, with a limit of 0.
 */
#include "crash_sender/mail/smtp_extensions.h"

#include <string>

#include <gtest/gtest.h>

namespace crash_mail {
namespace {

using namespace std::string_literals;

struct ExtensionCase {
    const char* name;
    std::string reply;
    // Braced values follow field order: startTls, authLogin, authPlain, size, sizeLimit; {} stands
    // for nothing offered.
    SmtpExtensions offered;
};

TEST(SmtpExtensions, EhloReplyOffersWhatItsLinesName) {
    // The s suffix on the NUL case keeps the embedded \0 inside the std::string, since a plain
    // literal would end there. The largest case is 2^64 - 1, the largest unsigned 64-bit value.
    const ExtensionCase cases[] = {
        {"greeting alone", "250 mail.example", {}},
        {"greeting that names a keyword offers nothing", "250 STARTTLS", {}},
        {"every extension",
         "250-mail.example\r\n250-SIZE 10240000\r\n250-STARTTLS\r\n250-AUTH PLAIN LOGIN\r\n"
         "250 8BITMIME",
         {true, true, true, true, 10240000}},
        {"lower case and LF only",
         "250-mail.example\n250-starttls\n250 auth login",
         {true, true, false, false, 0}},
        {"PLAIN alone", "250-mail.example\r\n250 AUTH PLAIN", {false, false, true, false, 0}},
        {"old form AUTH=", "250-mail.example\r\n250 AUTH=LOGIN", {false, true, false, false, 0}},
        {"mechanisms we do not speak", "250-mail.example\r\n250 AUTH CRAM-MD5 XOAUTH2", {}},
        {"mechanism names are whole words", "250-mail.example\r\n250 AUTH PLAINTEXT LOGINS", {}},
        {"SIZE without a limit", "250-mail.example\r\n250 SIZE", {false, false, false, true, 0}},
        {"SIZE 0 is no fixed limit",
         "250-mail.example\r\n250 SIZE 0",
         {false, false, false, true, 0}},
        {"SIZE with garbage", "250-mail.example\r\n250 SIZE 12x", {false, false, false, true, 0}},
        {"SIZE negative", "250-mail.example\r\n250 SIZE -5", {false, false, false, true, 0}},
        {"SIZE past 64 bits",
         "250-mail.example\r\n250 SIZE 99999999999999999999999",
         {false, false, false, true, 0}},
        {"largest 64-bit SIZE",
         "250-mail.example\r\n250 SIZE 18446744073709551615",
         {false, false, false, true, 18446744073709551615ULL}},
        {"keyword with a suffix is another keyword",
         "250-mail.example\r\n250-STARTTLSX\r\n250-SIZED 5\r\n250 AUTHX LOGIN",
         {}},
        {"keyword only in a parameter", "250-mail.example\r\n250 X-NOTE STARTTLS AUTH LOGIN", {}},
        {"blanks around the keyword",
         "250-mail.example\r\n250-  STARTTLS  \r\n250 HELP",
         {true, false, false, false, 0}},
        {"short and empty lines",
         "250-mail.example\r\n25\r\n\r\n250-\r\n250 STARTTLS",
         {true, false, false, false, 0}},
        {"NUL and control bytes", "250-x\r\n250-STAR\0TTLS\r\n250 AUTH \x01LOGIN"s, {}},
        {"empty", "", {}},
    };
    // SCOPED_TRACE names the case in any failure, and EXPECT rather than ASSERT lets every field
    // of every case be checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SmtpExtensions parsed = parseEhloReply(c.reply);
        EXPECT_EQ(parsed.startTls, c.offered.startTls);
        EXPECT_EQ(parsed.authLogin, c.offered.authLogin);
        EXPECT_EQ(parsed.authPlain, c.offered.authPlain);
        // Compared apart from sizeLimit: SIZE offered with a limit of 0 differs from no SIZE at
        // all.
        EXPECT_EQ(parsed.size, c.offered.size);
        EXPECT_EQ(parsed.sizeLimit, c.offered.sizeLimit);
    }
}

} // namespace
} // namespace crash_mail
