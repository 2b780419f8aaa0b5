/*
 * Reads the text of --scale as a device pixel ratio, accepting only a whole string that parses as
 * one decimal number from 1 to kLargestScale.
 */
#include "scale_option.h"

#include <charconv>
#include <system_error>

#include <CLI/CLI.hpp>

namespace skin_view {

double scaleFactor(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value >= 1.0) so a parsed NaN is refused too; "2x" fails because `end` stops
    // short of the text's end.
    if (error != std::errc() || end != text.data() + text.size() || !(value >= 1.0) ||
        value > kLargestScale) {
        throw CLI::ValidationError("--scale takes a number from 1 to 4, not '" + text + "'");
    }
    return value;
}

} // namespace skin_view
