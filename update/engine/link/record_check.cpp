/*
 * Checks a lobby task record before it is run and returns the reason for the first failed check,
 * testing the three text fields in order and then the URL scheme.
 */
#include "record_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "update/engine/base/task_record.h"

namespace update {
namespace {

// N comes from the array type; a NUL anywhere in the N bytes proves the text ends inside its
// field.
template <std::size_t N>
bool endsInside(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

// Only the text's letters are folded, so the prefix must be passed in lower case.
bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

} // namespace

std::optional<std::string> recordRefusal(const TaskWireImage& record) {
    if (!endsInside(record.g_GameName)) {
        return "g_GameName has no end inside its field";
    }
    if (!endsInside(record.g_url)) {
        return "g_url has no end inside its field";
    }
    if (!endsInside(record.g_ver)) {
        return "g_ver has no end inside its field";
    }
    // Building the view from the array stops at the NUL whose presence was checked above.
    const std::string_view url(record.g_url);
    if (!startsWithCaseless(url, "http://") && !startsWithCaseless(url, "https://")) {
        return "g_url is not an http or https URL";
    }
    return std::nullopt;
}

} // namespace update
