/*
 * Cuts store text into lines and sorts each into header, key or skipped, for both parseStoreText
 * and the editor. nextStoreLine consumes `rest` from the front; classifyLine returns views into
 * the line content, still escaped.
 */
#include "config_store/store_lines.h"

#include <cstring>

#include "config_store/text_escape.h"

namespace config_store {

std::string_view byteOrderMarkOf(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(0, kByteOrderMark.size())
                                            : std::string_view();
}

StoreLine nextStoreLine(std::string_view& rest) {
    // The raw line includes its LF. For "a=1\r\nb", raw is "a=1\r\n" and content is "a=1" once the
    // CR is stripped below. Without an LF, the rest is one line.
    const void* end = std::memchr(rest.data(), '\n', rest.size());
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - rest.data()) + 1
            : rest.size();
    StoreLine line{rest.substr(0, length), rest.substr(0, end ? length - 1 : length)};
    rest.remove_prefix(length);
    // Only content loses the CR; raw keeps it so an editor copy stays byte for byte.
    if (!line.content.empty() && line.content.back() == '\r') {
        line.content.remove_suffix(1);
    }
    return line;
}

LineMeaning classifyLine(std::string_view content) {
    const std::size_t first = content.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::string_view line = content.substr(first);
    // A comment marker counts only as the first non-blank character.
    if (line.front() == ';' || line.front() == '#') {
        return {};
    }
    if (line.front() == '[') {
        // A header without its ']' still names a section, so the keys under it are
        // not filed under the section before.
        const std::size_t close = findUnescaped(line, ']', 1);
        const std::size_t nameEnd = close == std::string_view::npos ? line.size() : close;
        return {LineKind::Header, line.substr(1, nameEnd - 1), {}};
    }
    const std::size_t equals = findUnescaped(line, '=');
    if (equals == std::string_view::npos) {
        return {};
    }
    // Nothing is trimmed here. For "a = 1", the name is "a " and the value is " 1", both still
    // escaped.
    return {LineKind::Key, line.substr(0, equals), line.substr(equals + 1)};
}

} // namespace config_store
