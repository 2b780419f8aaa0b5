/*
 * Keeps skin-view's window in step with the skin on disk. The FileWatch callback reloads the skin,
 * reports its problems, and gives the window the new scene when there is no problem. It then
 * watches the skin file again, together with the pictures its image table now names.
 */
#include "skin_reload.h"

#include <cstdio>
#include <utility>

namespace skin_view {

SkinReload::SkinReload(std::string path, std::string runtimeFolder, double ratio,
                       SkinWindow& window, LoadedSkin shown)
    : m_path(std::move(path))
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_ratio(ratio)
    , m_window(window)
    , m_shown(std::move(shown))
    , m_watch([this] { reload(); }) {
    // Watching starts at once, so the first save after launch is already seen.
    watchFiles();
}

void SkinReload::reload() {
    // The window drops its control windows and the old handle before that document closes, so no
    // paint reaches a closed document.
    m_window.setScene(0, {});
    // Closed first: opening a path that is still open hands out the same document.
    m_shown = {};
    m_shown = loadSkin(m_path, m_runtimeFolder, m_ratio);
    reportProblems(m_shown);
    if (m_shown.problem.empty()) {
        m_window.setScene(m_shown.file->handle(), m_shown.scene);
    }
    watchFiles();
}

void SkinReload::watchFiles() {
    // The skin file is always watched, even when it did not open, so saving a fixed file brings
    // the skin back.
    std::vector<std::string> files{m_path};
    // Pictures are listed only from an open document; a failed one adds none.
    if (m_shown.file && m_shown.file->ok()) {
        const std::vector<std::string> pictures = m_shown.file->pictureFiles();
        files.insert(files.end(), pictures.begin(), pictures.end());
    }
    m_watch.watch(files);
}

void reportProblems(const LoadedSkin& loaded) {
    if (!loaded.problem.empty()) {
        std::fprintf(stderr, "skin-view: %s\n", loaded.problem.c_str());
    }
    for (const std::string& problem : loaded.pictureProblems) {
        std::fprintf(stderr, "skin-view: %s\n", problem.c_str());
    }
}

} // namespace skin_view
