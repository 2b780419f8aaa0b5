#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// Times as index files and update lists write them: ISO 8601 in UTC, to the
// second, "YYYY-MM-DDTHH:MM:SSZ" (2027-01-31T00:00:00Z), years 1970 to 9999.
// One strict form, so that a time reads the same to every reader and a typo is
// refused rather than guessed at.

// The time `text` names; nullopt for any other text (another form, an offset
// other than Z, a day the month does not have, second 60, blanks).
std::optional<std::chrono::sys_seconds> utcTimeFromText(std::string_view text);

// The text of `time` in the form above; times outside its years are clamped to
// them.
std::string utcTimeText(std::chrono::sys_seconds time);

} // namespace update
