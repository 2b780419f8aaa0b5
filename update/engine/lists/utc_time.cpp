/*
 * Converts between sys_seconds and the one text form of times, "YYYY-MM-DDTHH:MM:SSZ". Parsing
 * checks the length, then the separators, then each digit field and its range, and then whether
 * the date exists in the calendar. Formatting clamps the time into years 1970 to 9999 and prints
 * it in the same form.
 */
#include "utc_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace update {
namespace {

using namespace std::chrono;

constexpr std::string_view kForm = "YYYY-MM-DDTHH:MM:SSZ";
constexpr int kFirstYear = 1970; // the clock counts from here
constexpr int kLastYear = 9999;  // four digits

// The number written with exactly `text.size()` digits, or -1.
int digits(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading '-', so without this check "-1" in a two-character field would
    // read as minus one. The check refuses any character that is not a digit.
    const bool allDigits = text.find_first_not_of("0123456789") == std::string_view::npos;
    return error == std::errc() && end == text.data() + text.size() && allDigits ? value : -1;
}

} // namespace

std::optional<sys_seconds> utcTimeFromText(std::string_view text) {
    if (text.size() != kForm.size()) {
        return std::nullopt;
    }
    // The separators where the form has them; digits everywhere else.
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const bool separator =
            kForm[i] == '-' || kForm[i] == 'T' || kForm[i] == ':' || kForm[i] == 'Z';
        if (separator && text[i] != kForm[i]) {
            return std::nullopt;
        }
    }
    const int y = digits(text.substr(0, 4));
    const int mo = digits(text.substr(5, 2));
    const int d = digits(text.substr(8, 2));
    const int h = digits(text.substr(11, 2));
    const int mi = digits(text.substr(14, 2));
    const int s = digits(text.substr(17, 2));
    // The upper limits of month and day are left to date.ok(). Four digits cannot exceed 9999.
    // Seconds are capped at 59, so a leap second such as :60 is refused.
    if (y < kFirstYear || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)),
                              day(static_cast<unsigned>(d))};
    // This refuses month 00 or 13, day 00, and days the month lacks: 2027-02-29 fails, while
    // 2028-02-29 passes.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}

std::string utcTimeText(sys_seconds time) {
    const sys_seconds first = sys_days(year(kFirstYear) / January / 1);
    // The latest time that can be written, 9999-12-31T23:59:59Z: the day after, minus one second.
    const sys_seconds last = sys_days(year(kLastYear) / December / 31) + days(1) - seconds(1);
    time = std::clamp(time, first, last);
    // After the clamp the time is at or after 1970, so flooring to days leaves a remainder from 0
    // up to one second short of a day, which hh_mm_ss splits.
    const sys_days date = floor<days>(time);
    const year_month_day ymd(date);
    const hh_mm_ss clock(time - date);
    // 32 bytes hold the 20 characters of the form and its terminator.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text.data();
}

} // namespace update
