#pragma once

#include <cstddef>
#include <string>

namespace update_tool {

// Fills a text field of a task record from the command line. The record carries
// its texts in fixed fields of the legacy code page; a text the lobby client could
// not have sent is refused with a line on standard error (naming the command and
// the argument), rather than run cut short. True when the field was filled.
bool fillTaskField(char* field, std::size_t fieldSize, const std::string& utf8, const char* command,
                   const char* argument);

template <std::size_t N>
bool fillTaskField(char (&field)[N], const std::string& utf8, const char* command,
                   const char* argument) {
    return fillTaskField(field, N, utf8, command, argument);
}

} // namespace update_tool
