#pragma once

#include <string>

namespace skin_view {

// The largest device pixel ratio --scale takes: screens go up to 4.
inline constexpr double kLargestScale = 4.0;

// `text` as a device pixel ratio from 1 to kLargestScale (a decimal number such as
// "1.25"); throws CLI::ValidationError naming --scale otherwise.
double scaleFactor(const std::string& text);

} // namespace skin_view
