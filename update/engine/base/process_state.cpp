/*
 * Keeps Update's directory in a mutex-guarded string. setAppPath makes it end in '/', and
 * GetProgramDirectory strips that separator again or falls back to the running program's folder
 * when nothing was set.
 */
#include "process_state.h"

#include <mutex>

#include "platform/paths.h"

namespace update {
namespace {

std::mutex g_appPathMutex;
std::string g_szAppPath;

} // namespace

std::string appPath() {
    std::lock_guard lock(g_appPathMutex);
    return g_szAppPath;
}

void setAppPath(const std::filesystem::path& directory) {
    std::string path = directory.string();
    // Example: "/opt/update" becomes "/opt/update/"; an empty path becomes "/".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    std::lock_guard lock(g_appPathMutex);
    g_szAppPath = std::move(path);
}

std::string GetProgramDirectory() {
    std::string directory = appPath();
    if (directory.empty()) {
        return platform::programDirectory().string();
    }
    // size() > 1 keeps a lone "/" as the root instead of emptying it.
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

} // namespace update
