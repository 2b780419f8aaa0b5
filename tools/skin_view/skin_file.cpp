#include "skin_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lum2wui/include/lum2wui.h"

namespace skin_view {
namespace {

// Why `path` cannot be read as a file; empty when it can. The library answers 0 for
// a missing file and a file of another kind alike, and a designer needs to know which.
std::string readProblem(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return "'" + path + "' is a folder, not a skin file";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "cannot read '" + path + "': " + std::strerror(errno);
    }
    return {};
}

} // namespace

std::string runtimePathOf(const std::string& folder) {
    if (folder.empty()) {
        return "./";
    }
    return folder.back() == '/' ? folder : folder + "/";
}

SkinFile::SkinFile(const std::string& path, const std::string& runtimeFolder) {
    m_problem = readProblem(path);
    if (!m_problem.empty()) {
        return;
    }
    m_handle = wuiOpen(path.c_str());
    if (m_handle == 0) {
        m_problem = "'" + path + "' is not a skin file (its SUMMARY section lacks fileflag " +
                    "KIV2DWUIENGINE)";
        return;
    }
    m_runtimePath = runtimePathOf(
        runtimeFolder.empty() ? std::filesystem::path(path).parent_path().string() : runtimeFolder);
    wuiSetRuntimePath(m_handle, m_runtimePath);
}

SkinFile::~SkinFile() {
    if (m_handle != 0) {
        wuiClose(m_handle);
    }
}

} // namespace skin_view
