/*
 * Chooses the folder that update-tool treats as Update's directory: the given one, or, when none
 * is given, the program's own folder if the unpacking library's file is there. It then checks that
 * this is a folder and not the shared copy. Only after that does it record the absolute path with
 * setAppPath, so any failure returns its message and leaves the app path unchanged.
 */
#include "update_directory.h"

#include <filesystem>

#include "platform/paths.h"
#include "platform/shared_library.h"
#include "update/engine/base/process_state.h"
#include "update/engine/worker/shared_copy.h"

namespace update_tool {

std::optional<std::string> enterUpdateDirectory(std::string directory) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (directory.empty()) {
        // Installed, the tool sits among the system's programs: that folder is
        // Update's directory only where Update's unpacking library is beside it.
        const fs::path programFolder = platform::programDirectory();
        // The platform's file name for the library named "Unzip.dll".
        const std::string library = platform::SharedLibrary::fileNameFor("Unzip.dll");
        if (!fs::exists(programFolder / library, error)) {
            return "no --dir given, and the tool's folder '" + programFolder.string() +
                   "' is not an Update folder (it has no " + library +
                   "): name the game's folder with --dir";
        }
        directory = programFolder.string();
    }
    // The error_code overloads turn a missing or unreadable path into this message instead of an
    // exception.
    if (!fs::is_directory(directory, error)) {
        return "'" + directory + "' is not a folder";
    }
    // Made absolute, so the shared-copy check and setAppPath see the same full path whatever the
    // current directory is.
    const fs::path absolute = fs::absolute(directory, error);
    if (auto refusal = update::sharedCopyRefusal(absolute)) {
        return refusal;
    }
    update::setAppPath(absolute);
    return std::nullopt;
}

} // namespace update_tool
