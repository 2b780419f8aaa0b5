/*
 * Tests the builders of the MIME message. The body must have every line break turned into CRLF and
 * each line that is a lone dot turned into "*". The text part must be wrapped in the boundary line
 * and Base64. The header must follow a fixed layout, checked by a regular expression, and the
 * boundary must be chosen not to occur in the text. Also checked are the attachment's opening and
 * the closing line, the attachment name taken from a path, and the angle-bracketed envelope
 * address.
 */
#include "crash_sender/mail/mail_message.h"

#include <algorithm>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "python_server.h"

namespace crash_mail {
namespace {

// A case's name for the trace, the input, and the expected output.
struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(MailMessage, PreparedBodyHasCrLfLinesAndStarsForLoneDots) {
    // CR, LF and CRLF each count as one break, but LF followed by CR counts as two. Only a line
    // that is exactly "." becomes "*"; lines with more after a leading dot stay as they are.
    const TextCase cases[] = {
        {"empty", "", ""},
        {"line feeds get CR", "a\nb\n", "a\r\nb\r\n"},
        {"Windows line breaks keep one CR", "a\r\nb", "a\r\nb"},
        {"mixed", "a\r\nb\nc", "a\r\nb\r\nc"},
        // The fault: a lone CR went out as it was, and "\r.\r\n" ends the data for
        // some servers (SMTP smuggling).
        {"a lone CR is a line break", "a\rb\r", "a\r\nb\r\n"},
        {"CR CR LF is two line breaks", "a\r\r\nb", "a\r\n\r\nb"},
        {"LF CR is two line breaks", "a\n\rb", "a\r\n\r\nb"},
        {"smuggled end of data", "x\r.\r\nMAIL FROM:<e@x>", "x\r\n*\r\nMAIL FROM:<e@x>"},
        {"lone dot after a lone CR", "a\r.\rb", "a\r\n*\r\nb"},
        {"only a dot", ".", "*"},
        {"dot lines first, middle, last and in a row", ".\n.\nx\n.\r\n.", "*\r\n*\r\nx\r\n*\r\n*"},
        {"a line starting with a dot stays", ".hidden\n..", ".hidden\r\n.."},
        {"a dot after text stays", "end.\n.", "end.\r\n*"},
        {"Chinese", "程序崩溃\n请修复", "程序崩溃\r\n请修复"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prepareBody(c.in), c.out);
    }
}

// The boundary line of kMimeBoundary: "--", the boundary, CRLF, as the closing line below also
// shows.
const std::string kBoundaryLine = "--KkK170891tpbkKk__FV_KKKkkkjjwq\r\n";

// The fault: the text part went out as 8-bit bytes without a transfer encoding,
// which a strict server refuses. It is Base64 now, whatever the text holds: 7-bit,
// lines of at most 76 characters, and no line that could start with a dot.
TEST(MailMessage, TextPartIsDeclaredBase64OfTheText) {
    // `out` is what the Base64 lines decode to: the text plus one CRLF. An empty body therefore
    // gives only CRLF, and a text that ends in CRLF gives an empty last line.
    const TextCase cases[] = {
        {"empty body is one empty line", "", "\r\n"},
        {"plain", "a\r\nb", "a\r\nb\r\n"},
        {"leading dots stay as they are", ".hidden\r\n*\r\n..x", ".hidden\r\n*\r\n..x\r\n"},
        {"trailing line break", "a\r\n", "a\r\n\r\n"},
        {"Chinese", "程序崩溃\r\n请修复", "程序崩溃\r\n请修复\r\n"},
        {"a line longer than SMTP allows", std::string(999, 'x'), std::string(999, 'x') + "\r\n"},
    };
    // The part opens with the boundary line, its two headers and an empty line; the Base64 lines
    // follow.
    const std::string head = kBoundaryLine + "Content-Type: text/plain; charset=UTF-8\r\n"
                                             "Content-Transfer-Encoding: base64\r\n\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string unit = textPartUnit(c.in, kMimeBoundary);
        ASSERT_TRUE(unit.starts_with(head)) << unit;
        ASSERT_TRUE(unit.ends_with("\r\n"));
        const std::string lines = unit.substr(head.size());
        // Every encoded line must have at most 76 characters.
        for (std::size_t start = 0; start < lines.size();) {
            const auto end = lines.find("\r\n", start);
            EXPECT_LE(end - start, 76U);
            start = end + 2;
        }
        // Only bytes below 0x80 and no '.' anywhere, so no line of the unit can begin with a dot.
        EXPECT_TRUE(std::all_of(unit.begin(), unit.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80 && ch != '.';
        }));
        EXPECT_EQ(testing::base64Decode(lines), c.out);
    }
}

TEST(MailMessage, HeaderUnitLayout) {
    MailJob job;
    job.from = "crash@example.com";
    job.to = "dev@example.com";
    job.subject = "report.dmp";
    // The Message-ID's domain is taken from From. The header ends with the Content-Type line
    // followed by two empty lines.
    const std::regex layout("From: crash@example\\.com\r\n"
                            "To: dev@example\\.com\r\n"
                            "Subject: report\\.dmp\r\n"
                            "Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] "
                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                            "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [+-][0-9]{4}\r\n"
                            "Message-ID: <[0-9a-f]+\\.[0-9a-f]+@example\\.com>\r\n"
                            "MIME-Version: 1\\.0\r\n"
                            "Content-Type: multipart/mixed; boundary=b0undary\r\n"
                            "\r\n\r\n");
    const std::string unit = headerUnit(job, "b0undary");
    EXPECT_TRUE(std::regex_match(unit, layout)) << unit;
    // CR and LF each become one blank, so "evil\r\n.\r\nQUIT" gives "evil  .  QUIT".
    job.subject = "evil\r\n.\r\nQUIT";
    EXPECT_NE(headerUnit(job, kMimeBoundary).find("Subject: evil  .  QUIT\r\n"), std::string::npos);
}

// The fault: a description holding the boundary's lines ended the text part early
// and could add an attachment of its own.
TEST(MailMessage, BoundaryNeverOccursInTheText) {
    // The boundary's own line. A text without it keeps kMimeBoundary. Otherwise the boundary is a
    // longer one that starts with kMimeBoundary, stays within 70 characters and does not occur in
    // the text.
    const std::string forged = "--" + std::string(kMimeBoundary);
    EXPECT_EQ(mimeBoundary("It crashed."), kMimeBoundary);
    for (const std::string& text : {forged, "x " + forged + "--", std::string(kMimeBoundary)}) {
        SCOPED_TRACE(text);
        const std::string boundary = mimeBoundary(text);
        EXPECT_TRUE(boundary.starts_with(kMimeBoundary));
        EXPECT_LE(boundary.size(), 70U); // RFC 2046 5.1.1
        EXPECT_EQ(text.find(boundary), std::string::npos);
        // The text part must open with the chosen boundary, not with kMimeBoundary.
        EXPECT_NE(textPartUnit(text, boundary).find("--" + boundary + "\r\n"), std::string::npos);
    }
}

TEST(MailMessage, AttachmentHeaderAndClosing) {
    // The attachment header starts with CRLF, which ends the last line of the part before it. Only
    // the file's name from the path appears. The closing line has no CRLF after it.
    EXPECT_EQ(attachmentHeaderUnit("/tmp/crash/report 1.dmp", kMimeBoundary),
              "\r\n" + kBoundaryLine +
                  "Content-Type: application/octet-stream\r\n"
                  "Content-Transfer-Encoding: base64\r\n"
                  "Content-Disposition: attachment; filename=\"report 1.dmp\"\r\n"
                  "\r\n");
    EXPECT_EQ(closingUnit(kMimeBoundary), "\r\n--KkK170891tpbkKk__FV_KKKkkkjjwq--");
}

TEST(MailMessage, AttachmentNameFollowsTheLastSeparator) {
    // Either '/' or '\\' counts as a separator, and the last one wins; a path that ends in a
    // separator gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/crash/report.dmp", "report.dmp"},
        {"C:\\crash\\report.dmp", "report.dmp"},
        {"a/b\\c.dmp", "c.dmp"},
        {"report.dmp", "report.dmp"},
        {"/report.dmp", "report.dmp"},
        {"folder/", ""},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(attachmentName(path), name);
    }
}

TEST(MailMessage, EnvelopeAddressesGetAngleBrackets) {
    // A display name is dropped and existing brackets are not doubled. An empty address gives
    // "<>", and CR and LF each become a blank.
    const std::pair<const char*, const char*> cases[] = {
        {"a@b.example", "<a@b.example>"},
        {"<a@b.example>", "<a@b.example>"},
        {"Crash Reporter <a@b.example>", "<a@b.example>"},
        {"", "<>"},
        {"a@b\r\nRSET", "<a@b  RSET>"},
    };
    for (const auto& [address, envelope] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(envelopeAddress(address), envelope);
    }
}

} // namespace
} // namespace crash_mail
