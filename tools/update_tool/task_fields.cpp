#include "task_fields.h"

#include <cstdio>

#include "platform/text_codec.h"
#include "update/engine/task_record.h"

namespace update_tool {

bool fillTaskField(char* field, std::size_t fieldSize, const std::string& utf8, const char* command,
                   const char* argument) {
    // One byte of the field holds the terminating NUL.
    if (platform::legacyFromUtf8(utf8).size() >= fieldSize) {
        std::fprintf(stderr,
                     "update-tool %s: %s is longer than %zu bytes in the legacy code page\n",
                     command, argument, fieldSize - 1);
        return false;
    }
    update::setWireText(field, fieldSize, utf8);
    return true;
}

} // namespace update_tool
