#pragma once

#include <string>

#include "file_watch.h"
#include "skin_load.h"
#include "skin_window.h"

namespace skin_view {

// Shows a skin in skin-view's window again whenever the skin file or one of its
// pictures changes on disk, so that a designer saving in an editor sees the result.
// What cannot be shown is said on standard error, and the window shows nothing until
// the next change.
class SkinReload {
public:
    // Takes over `shown`, the skin `window` shows now.
    SkinReload(std::string path, std::string runtimeFolder, double ratio, SkinWindow& window,
               LoadedSkin shown);

private:
    void reload();
    void watchFiles();

    std::string m_path;
    std::string m_runtimeFolder;
    double m_ratio;
    SkinWindow& m_window;
    LoadedSkin m_shown;
    FileWatch m_watch;
};

// Writes `loaded`'s problems on standard error, one line each.
void reportProblems(const LoadedSkin& loaded);

} // namespace skin_view
