/*
 * Builds the header values of the crash mail that readers parse: the Date, a Message-ID, the
 * folded Subject line and the attachment name parameters. Small byte tests (printable ASCII, UTF-8
 * continuation, RFC 2231 attribute-char) decide whether a value stays as it is; quoting,
 * percent-encoding and the underscore fallback build the encoded forms. The only mutable state is
 * a per-thread generator for Message-IDs.
 */
#include "header_fields.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "base64.h"

namespace crash_mail {
namespace {

constexpr std::size_t kMaxHeaderLine = 76;
constexpr std::string_view kSubjectName = "Subject: ";
constexpr std::string_view kEncodedWordStart = "=?UTF-8?B?";
constexpr std::string_view kEncodedWordEnd = "?=";
// 39 bytes give 52 Base64 characters: with the word's 12 delimiting characters and
// "Subject: " in front, the longest line is 73 characters.
constexpr std::size_t kEncodedWordBytes = 39;

bool isPrintableAscii(char c) {
    return c >= 0x20 && c <= 0x7E;
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// How many bytes of `text`, at most `limit`, end on a character boundary.
std::size_t wholeCharacters(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Steps back from the first byte left out while it continues a character: with "é" at bytes 38
    // and 39 and limit 39, text[39] is a continuation byte, so the cut moves to 38.
    std::size_t length = limit;
    while (length > 0 && isUtf8Continuation(text[length])) {
        --length;
    }
    // When only continuation bytes lie before the cut, it stays at `limit`; returning 0 would make
    // subjectHeader's loop remove nothing and never end.
    return length > 0 ? length : limit;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "\"";
}

// RFC 2231 attribute-char: what may stand unencoded in an extended value.
bool isAttributeChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
}

// The cast makes bytes above 0x7F index the digit table as 128 to 255 rather than negative values.
// A space gives %20 and "é" gives %C3%A9.
std::string percentEncoded(std::string_view text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        if (isAttributeChar(c)) {
            result += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            result += '%';
            result += kDigits[byte >> 4];
            result += kDigits[byte & 0xF];
        }
    }
    return result;
}

// `name` with every character that is not printable ASCII (a whole UTF-8 sequence
// counts as one) replaced by "_".
std::string asciiFallback(std::string_view name) {
    // "résumé.txt" gives "r_sum_.txt": the lead byte C3 adds the underscore and the continuation
    // byte A9 adds nothing. A control character such as a tab also becomes "_".
    std::string result;
    for (const char c : name) {
        if (isPrintableAscii(c)) {
            result += c;
        } else if (!isUtf8Continuation(c)) {
            result += '_';
        }
    }
    return result;
}

std::string domainOf(std::string_view address) {
    const auto at = address.rfind('@');
    std::string domain;
    if (at != std::string_view::npos) {
        for (const char c : address.substr(at + 1)) {
            const bool label = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                               (c >= 'a' && c <= 'z') || c == '-' || c == '.';
            if (!label) {
                break;
            }
            domain += c;
        }
    }
    return domain.empty() ? "crash-sender.invalid" : domain;
}

} // namespace

std::string rfc5322Date(std::time_t when) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    ::localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC: -19800 gives -330 minutes, written "-0530" from the sign,
    // 330 / 60 = 5 and 330 % 60 = 30.
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absoluteMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays.at(static_cast<std::size_t>(local.tm_wday)), local.tm_mday,
                  kMonths.at(static_cast<std::size_t>(local.tm_mon)), local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+',
                  absoluteMinutes / 60, absoluteMinutes % 60);
    return text;
}

std::string uniqueMessageId(std::string_view fromAddress) {
    // Seeded once per thread, so concurrent calls share no generator. The 64 random bits become 16
    // hex digits with leading zeros, followed by the nanosecond count.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char text[64];
    std::snprintf(text, sizeof text, "%016llx.%llx", static_cast<unsigned long long>(generator()),
                  static_cast<unsigned long long>(
                      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    return "<" + std::string(text) + "@" + domainOf(fromAddress) + ">";
}

std::string subjectHeader(std::string_view subject) {
    // Plain only if "Subject: " plus the subject fits 76 characters, every byte is printable
    // ASCII, and there is no "=?" that a reader could take for an encoded word. An empty subject
    // is plain.
    const bool plain = kSubjectName.size() + subject.size() <= kMaxHeaderLine &&
                       subject.find("=?") == std::string_view::npos &&
                       std::all_of(subject.begin(), subject.end(), isPrintableAscii);
    if (plain) {
        return std::string(kSubjectName) + std::string(subject) + "\r\n";
    }
    std::string header(kSubjectName);
    do {
        const std::size_t length = wholeCharacters(subject, kEncodedWordBytes);
        // Each word after the first starts a folded line, CR LF and a space. Readers ignore
        // whitespace between adjacent encoded words, so the decoded text joins without blanks.
        if (header.size() > kSubjectName.size()) {
            header += "\r\n ";
        }
        header += kEncodedWordStart;
        header += Base64Encode(subject.data(), length);
        header += kEncodedWordEnd;
        subject.remove_prefix(length);
    } while (!subject.empty());
    return header + "\r\n";
}

AttachmentNameParameters attachmentNameParameters(std::string_view name) {
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return isPrintableAscii(c) && c != '"' && c != '\\';
    });
    if (plain) {
        return {"", "; filename=" + quoted(name)};
    }
    // "résumé.txt" gives name="r_sum_.txt" and filename*=UTF-8''r%C3%A9sum%C3%A9.txt. An empty
    // name is plain and gives filename="".
    return {"; name=" + quoted(asciiFallback(name)), "; filename*=UTF-8''" + percentEncoded(name)};
}

} // namespace crash_mail
