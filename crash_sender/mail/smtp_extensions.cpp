/*
 * Turns an EHLO reply into SmtpExtensions: parseEhloReply cuts it into lines and drops the
 * greeting and each line's code, and readExtension reads each keyword with nextWord into the
 * shared result. AUTH lines can only add mechanisms, while a later STARTTLS or SIZE line
 * overwrites an earlier one.
 */
#include "smtp_extensions.h"

#include <algorithm>
#include <limits>

namespace crash_mail {
namespace {

// `upper` must already be upper case; only a to z in `text` is folded.
bool equalsIgnoringCase(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           });
}

// Splits off the first blank-separated word of `text`.
std::string_view nextWord(std::string_view& text) {
    // Only spaces separate words: "  AUTH LOGIN" gives "AUTH" and leaves " LOGIN", and an
    // all-blank text gives an empty word.
    const auto start = std::min(text.find_first_not_of(' '), text.size());
    text.remove_prefix(start);
    const auto end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// A limit of decimal digits only; 0 for anything else and past 64 bits.
std::uint64_t sizeLimit(std::string_view digits) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t limit = 0;
    if (digits.empty()) {
        return 0;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // limit * 10 + digit fits in 64 bits exactly when limit is at most (kMax - digit) / 10, so
        // this test comes before the multiplication.
        if (limit > (kMax - digit) / 10) {
            return 0;
        }
        limit = limit * 10 + digit;
    }
    return limit;
}

void readExtension(std::string_view line, SmtpExtensions& offered) {
    std::string_view rest = line;
    std::string_view keyword = nextWord(rest);
    std::string_view firstParameter;
    if (const auto equals = keyword.find('='); equals != std::string_view::npos) {
        // "AUTH=LOGIN PLAIN" gives the keyword "AUTH" and LOGIN as first mechanism; any other
        // keyword with "=" is ignored.
        firstParameter = keyword.substr(equals + 1);
        keyword = keyword.substr(0, equals);
        if (!equalsIgnoringCase(keyword, "AUTH")) {
            return;
        }
    }
    if (equalsIgnoringCase(keyword, "STARTTLS")) {
        offered.startTls = nextWord(rest).empty();
    } else if (equalsIgnoringCase(keyword, "SIZE")) {
        offered.size = true;
        offered.sizeLimit = sizeLimit(nextWord(rest));
    } else if (equalsIgnoringCase(keyword, "AUTH")) {
        // Runs until the first parameter and the rest are used up; an empty word from trailing
        // blanks matches neither mechanism.
        for (std::string_view mechanism = firstParameter; !mechanism.empty() || !rest.empty();
             mechanism = nextWord(rest)) {
            offered.authLogin = offered.authLogin || equalsIgnoringCase(mechanism, "LOGIN");
            offered.authPlain = offered.authPlain || equalsIgnoringCase(mechanism, "PLAIN");
        }
    }
}

} // namespace

SmtpExtensions parseEhloReply(std::string_view reply) {
    // "NNN-" or "NNN " before every line's text.
    constexpr std::size_t kCodeLength = 4;
    SmtpExtensions offered;
    bool greeting = true;
    while (!reply.empty()) {
        const auto end = std::min(reply.find('\n'), reply.size());
        std::string_view line = reply.substr(0, end);
        // A last line without LF is taken whole; min keeps remove_prefix within the text.
        reply.remove_prefix(std::min(end + 1, reply.size()));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Lines of four bytes or fewer hold a code and nothing else.
        if (!greeting && line.size() > kCodeLength) {
            readExtension(line.substr(kCodeLength), offered);
        }
        greeting = false;
    }
    return offered;
}

} // namespace crash_mail
