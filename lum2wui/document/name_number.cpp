#include "lum2wui/document/name_number.h"

namespace lum2wui {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<std::uint16_t> idFromName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(prefix.size());
    std::size_t at = 0;
    while (at < rest.size() && isBlank(rest[at])) {
        ++at;
    }
    bool negative = false;
    if (at < rest.size() && (rest[at] == '+' || rest[at] == '-')) {
        negative = rest[at] == '-';
        ++at;
    }
    // Arithmetic modulo 2^16 keeps exactly the low 16 bits of the whole number, so a
    // long run of digits wraps instead of clamping or overflowing.
    std::uint16_t low = 0;
    for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; ++at) {
        low = static_cast<std::uint16_t>(low * 10u + static_cast<unsigned>(rest[at] - '0'));
    }
    return negative ? static_cast<std::uint16_t>(0u - low) : low;
}

} // namespace lum2wui
