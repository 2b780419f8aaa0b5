#include "lum2wui/document/name_number.h"

#include "platform/leading_integer.h"

namespace lum2wui {

std::optional<std::uint16_t> idFromName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    const platform::LeadingDigits number = platform::leadingDigits(name.substr(prefix.size()));
    // Arithmetic modulo 2^16 keeps exactly the low 16 bits of the whole number, so a
    // long run of digits wraps instead of clamping or overflowing.
    std::uint16_t low = 0;
    for (char digit : number.digits) {
        low = static_cast<std::uint16_t>(low * 10u + static_cast<unsigned>(digit - '0'));
    }
    return number.negative ? static_cast<std::uint16_t>(0u - low) : low;
}

} // namespace lum2wui
