/*
 * Adds the two positional arguments that name a task's list to a command. It also copies
 * command-line text into a task record's fixed, NUL-terminated text fields, measuring the text in
 * the legacy code page before anything is written.
 */
#include "task_fields.h"

#include "command_line.h"
#include "platform/text_codec.h"
#include "update/engine/base/task_record.h"

namespace update_tool {

void addTaskArguments(CLI::App& command, std::string& indexUrl, std::string& version) {
    command.add_option("INDEX_URL", indexUrl, "the game's index file (update.ini)")->required();
    command.add_option("VERSION", version, "the installed version")->required();
}

std::optional<std::string> fillTaskField(char* field, std::size_t fieldSize,
                                         const std::string& utf8, const char* argument) {
    // One byte of the field holds the terminating NUL.
    if (platform::legacyFromUtf8(utf8).size() >= fieldSize) {
        return std::string(argument) + " is longer than " + std::to_string(fieldSize - 1) +
               " bytes in the legacy code page";
    }
    update::setWireText(field, fieldSize, utf8);
    return std::nullopt;
}

} // namespace update_tool
