#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace update {

// Update's directory, ending in '/': downloads land there and relative paths of
// update lists are resolved against it. Set once at start-up, before any task.
std::string appPath();
void setAppPath(const std::filesystem::path& directory);

// Update's directory without its trailing separator: appPath(), or the running
// program's folder before setAppPath.
std::string GetProgramDirectory();

} // namespace update
