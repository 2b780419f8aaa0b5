#pragma once

#include <string_view>

namespace config_store {

// How the reader sees one line of a store file. The reader and the editor both
// classify lines here, so an edit can never disagree with what a later read makes of
// the lines it did not touch.

enum class LineKind {
    Skipped, // blank, comment, or a line without an unescaped '='
    Header,  // "[name]", or "[name" without its ']'
    Key,     // "name=value"; counts only under a header
};

struct StoreLine {
    std::string_view raw;     // the bytes of the line in the file, line end included
    std::string_view content; // without the line end: "\n", "\r\n", or a lone final "\r"
};

struct LineMeaning {
    LineKind kind = LineKind::Skipped;
    std::string_view name;  // escaped, as in the file: the section or the key name
    std::string_view value; // escaped, for a key line: everything after its '='
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The UTF-8 byte order mark at the start of `text`, or an empty view.
std::string_view byteOrderMarkOf(std::string_view text);

// Cuts the next line off the front of `rest` (which must not be empty).
StoreLine nextStoreLine(std::string_view& rest);

LineMeaning classifyLine(std::string_view content);

} // namespace config_store
