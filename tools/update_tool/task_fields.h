#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace update_tool {

// Adds the two arguments that name a task's list: INDEX_URL and VERSION, both
// required, stored into `indexUrl` and `version` (which `command` must not outlive).
void addTaskArguments(CLI::App& command, std::string& indexUrl, std::string& version);

// Fills a text field of a task record from the command line. The record carries
// its texts in fixed fields of the legacy code page; a text the lobby client could
// not have sent is refused rather than run cut short. Nothing when the field was
// filled, else the problem, naming `argument`.
std::optional<std::string> fillTaskField(char* field, std::size_t fieldSize,
                                         const std::string& utf8, const char* argument);

template <std::size_t N>
std::optional<std::string> fillTaskField(char (&field)[N], const std::string& utf8,
                                         const char* argument) {
    return fillTaskField(field, N, utf8, argument);
}

} // namespace update_tool
