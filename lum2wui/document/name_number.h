#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lum2wui {

// The id a skin file gives by name: a control section "CTL<number>" or an image key
// "IMG<number>". The prefix must match letter for letter; the number is read as C's
// atoi reads it (leading blanks, an optional sign, decimal digits up to the first
// other character, 0 when there are none), and only the low 16 bits of its exact
// value count, so "CTL65541" gives 5 and "CTL-1" gives 65535 however many digits
// follow. nullopt when `name` does not start with `prefix`.
std::optional<std::uint16_t> idFromName(std::string_view name, std::string_view prefix);

inline constexpr std::string_view kControlPrefix = "CTL";
inline constexpr std::string_view kImagePrefix = "IMG";

} // namespace lum2wui
