/*
 * Builds the crash mail's MIME text in units sent one after another after DATA: the header, the
 * Base64 text part, a part header for each attachment, and the closing delimiter. prepareBody must
 * run first, since mimeBoundary searches its result and textPartUnit encodes it. Each delimiter is
 * CR LF, "--" and the boundary; every unit leaves the right line ends for its neighbours.
 */
#include "mail_message.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "ansi_text.h"
#include "attachment_reader.h"
#include "base64.h"
#include "header_fields.h"

namespace crash_mail {
namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string boundaryLine(std::string_view boundary) {
    return "--" + std::string(boundary) + "\r\n";
}

std::string randomLetters(std::size_t count) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        letters += kLetters[pick(generator)];
    }
    return letters;
}

// Calls `visit` with every line of `text` that is separated by CR LF, without it.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    // An empty text still visits one empty line, and "a\r\n" visits "a" and "". Joining the lines
    // back with CR LF therefore restores the text exactly.
    for (;;) {
        const auto end = text.find(kCrLf);
        visit(text.substr(0, end));
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + kCrLf.size());
    }
}

std::string base64Lines(std::string_view bytes) {
    const std::string encoded = Base64Encode(bytes.data(), bytes.size());
    std::string lines;
    // Every line, the last included, ends in CR LF. append clips the final piece, so 80 characters
    // give lines of 76 and 4.
    for (std::size_t offset = 0; offset < encoded.size(); offset += kBase64LineChars) {
        lines.append(encoded, offset, kBase64LineChars);
        lines += kCrLf;
    }
    return lines;
}

} // namespace

std::string mimeBoundary(std::string_view preparedBody) {
    // 16 letters and digits: 95 bits, so the first choice after kMimeBoundary
    // practically always fits.
    constexpr std::size_t kSuffixLetters = 16;
    std::string boundary(kMimeBoundary);
    // kMimeBoundary itself is tried first; a random suffix is added only while the body contains
    // the candidate.
    while (preparedBody.find(boundary) != std::string_view::npos) {
        boundary = std::string(kMimeBoundary) + "_" + randomLetters(kSuffixLetters);
    }
    return boundary;
}

std::string prepareBody(std::string_view body) {
    std::string text;
    text.reserve(body.size() + body.size() / 16 + 2);
    // CR LF stays one CR LF because the LF is skipped. A lone CR or LF also becomes CR LF, so
    // "a\rb\nc\r\nd" gives "a\r\nb\r\nc\r\nd".
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            text += kCrLf;
            if (i + 1 < body.size() && body[i + 1] == '\n') {
                ++i;
            }
        } else if (body[i] == '\n') {
            text += kCrLf;
        } else {
            text += body[i];
        }
    }
    std::string starred;
    starred.reserve(text.size());
    bool first = true;
    // CR LF goes between lines, not after each, so a final line break is kept. Only a line that is
    // exactly "." becomes "*"; this test runs on the bytes before AnsiToUtf8.
    forEachLine(text, [&](std::string_view line) {
        if (!first) {
            starred += kCrLf;
        }
        first = false;
        starred += line == "." ? std::string_view("*") : line;
    });
    return AnsiToUtf8(starred);
}

std::string headerUnit(const MailJob& job, std::string_view boundary) {
    std::string unit;
    unit += "From: " + singleLine(job.from) + "\r\n";
    unit += "To: " + singleLine(job.to) + "\r\n";
    unit += subjectHeader(singleLine(job.subject));
    unit += "Date: " + rfc5322Date(std::time(nullptr)) + "\r\n";
    unit += "Message-ID: " + uniqueMessageId(singleLine(job.from)) + "\r\n";
    unit += "MIME-Version: 1.0\r\n";
    unit += "Content-Type: multipart/mixed; boundary=" + std::string(boundary) + "\r\n";
    // The first CR LF is the empty line that ends the header. The second is the CR LF of the first
    // delimiter, because textPartUnit starts directly with "--".
    unit += "\r\n\r\n";
    return unit;
}

std::string textPartUnit(std::string_view preparedBody, std::string_view boundary) {
    return boundaryLine(boundary) +
           "Content-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           base64Lines(std::string(preparedBody) + "\r\n");
}

std::string attachmentHeaderUnit(std::string_view path, std::string_view boundary) {
    const auto name = attachmentNameParameters(singleLine(attachmentName(path)));
    // This leading CR LF belongs to the delimiter. It also ends the attachment Base64 text before
    // it, which ReadFileBase64 leaves without a final line end.
    std::string unit = "\r\n" + boundaryLine(boundary);
    unit += "Content-Type: application/octet-stream" + name.nameParameter + "\r\n";
    unit += "Content-Transfer-Encoding: base64\r\n";
    unit += "Content-Disposition: attachment" + name.filenameParameter + "\r\n";
    unit += "\r\n";
    return unit;
}

std::string closingUnit(std::string_view boundary) {
    return "\r\n--" + std::string(boundary) + "--";
}

std::string_view attachmentName(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string envelopeAddress(std::string_view address) {
    const auto open = address.find('<');
    const auto close = open == std::string_view::npos ? open : address.find('>', open);
    if (close != std::string_view::npos) {
        return singleLine(address.substr(open, close - open + 1));
    }
    return "<" + singleLine(address) + ">";
}

std::string singleLine(std::string_view text) {
    std::string line = AnsiToUtf8(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace crash_mail
