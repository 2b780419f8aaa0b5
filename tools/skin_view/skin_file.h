#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin_view {

// A skin file opened as a lum2wui document, closed when the object goes.
class SkinFile {
public:
    // Opens `path` and sets the folder its pictures are read from: `runtimeFolder`,
    // or the skin file's own folder when that is empty. ok() tells whether it worked;
    // problem() says why not, in one line.
    SkinFile(const std::string& path, const std::string& runtimeFolder);
    ~SkinFile();
    SkinFile(const SkinFile&) = delete;
    SkinFile& operator=(const SkinFile&) = delete;

    bool ok() const { return m_handle != 0; }
    const std::string& problem() const { return m_problem; }
    // The document handle; 0 when the file did not open.
    std::uint32_t handle() const { return m_handle; }
    // The folder pictures are read from, ending in '/'.
    const std::string& runtimePath() const { return m_runtimePath; }
    // The files the skin's image table names, in the runtime folder ('\' read as '/').
    std::vector<std::string> pictureFiles() const;

private:
    std::uint32_t m_handle = 0;
    std::string m_problem;
    std::string m_runtimePath;
};

// The runtime path lum2wui joins picture names to: `folder` with a '/' after it
// unless it already ends in one; "./" for an empty folder.
std::string runtimePathOf(const std::string& folder);

} // namespace skin_view
