#include "skin_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "lum2wui/include/lum2wui.h"
#include "platform/regular_file.h"

namespace skin_view {
namespace {

// Why `path` cannot be read as a file; empty when it can. The library answers 0 for
// a missing file and a file of another kind alike, and a designer needs to know which.
// Nothing here may wait: a FIFO in the skin file's place would block a plain open.
std::string readProblem(const std::string& path) {
    const platform::RegularFile file = platform::openRegularFile(path);
    switch (file.status) {
    case platform::RegularFileStatus::Opened:
        return {};
    case platform::RegularFileStatus::NotRegular: {
        std::error_code error;
        return std::filesystem::is_directory(path, error)
                   ? "'" + path + "' is a folder, not a skin file"
                   : "'" + path + "' is a FIFO, socket or device, not a skin file";
    }
    case platform::RegularFileStatus::Missing:
    case platform::RegularFileStatus::Unreadable:
        break;
    }
    return "cannot read '" + path + "': " + std::strerror(file.error);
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

std::vector<std::string> SkinFile::pictureFiles() const {
    std::vector<std::string> files;
    WuiPosition position = wuiFindFirstImagePosition(m_handle);
    while (position != nullptr) {
        int id = 0;
        std::string name;
        wuiFindNextImageID(m_handle, position, id, name);
        std::replace(name.begin(), name.end(), '\\', '/');
        files.push_back(m_runtimePath + name);
    }
    return files;
}

SkinFile::~SkinFile() {
    if (m_handle != 0) {
        wuiClose(m_handle);
    }
}

} // namespace skin_view
