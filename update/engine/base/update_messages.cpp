/*
 * Fills the "%s" and "%d" blanks of a message text in order, and both kinds take string values.
 */
#include "update_messages.h"

namespace update::messages {

std::string fillMessage(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    auto value = values.begin();
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool blank =
            text[at] == '%' && at + 1 < text.size() && (text[at + 1] == 's' || text[at + 1] == 'd');
        // Once the values run out, blanks are copied as they are: "%s-%s" filled with {"a"} gives
        // "a-%s".
        if (blank && value != values.end()) {
            filled += *value++;
            ++at;
        } else {
            filled += text[at];
        }
    }
    return filled;
}

} // namespace update::messages
