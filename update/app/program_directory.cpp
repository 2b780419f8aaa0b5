/*
 * Makes the running program's folder both Update's directory and the current directory. The checks
 * run in a fixed order: unknown path, shared copy, then entering the folder. setAppPath is called
 * only after the folder has been entered, so any refusal leaves the process state as it was.
 */
#include "update/app/program_directory.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "update/engine/base/process_state.h"
#include "update/engine/worker/shared_copy.h"

namespace update_app {

std::optional<StartProblem> enterProgramDirectory() {
    const std::filesystem::path directory = platform::programDirectory();
    // An empty path means programDirectory could not resolve the executable; the problem's folder
    // stays empty.
    if (directory.empty()) {
        return StartProblem{
            StartRefusal::ProgramPathUnknown, "",
            "the path of the running program is unknown (/proc/self/exe cannot be read)"};
    }
    // Checked before entering, so a refused folder never becomes the current directory.
    if (auto refusal = update::sharedCopyRefusal(directory)) {
        return StartProblem{StartRefusal::SharedCopy, directory.string(), std::move(*refusal)};
    }
    std::error_code error;
    std::filesystem::current_path(directory, error);
    if (error) {
        return StartProblem{StartRefusal::FolderNotEntered, directory.string(),
                            "cannot enter the program's folder '" + directory.string() +
                                "': " + error.message()};
    }
    update::setAppPath(directory);
    return std::nullopt;
}

} // namespace update_app
