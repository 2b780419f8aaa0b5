#include "update_directory.h"

#include <filesystem>

#include "platform/paths.h"
#include "update/engine/process_state.h"

namespace update_tool {

std::optional<std::string> enterUpdateDirectory(std::string directory) {
    if (directory.empty()) {
        directory = platform::programDirectory().string();
    }
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        return "'" + directory + "' is not a folder";
    }
    update::setAppPath(std::filesystem::absolute(directory, error));
    return std::nullopt;
}

} // namespace update_tool
