/*
 * Turns file system notifications into one settled callback. Every change to a watched file or
 * folder restarts one single-shot timer, and the callback runs only once that timer expires with
 * no newer change. Each call to watch() replaces the whole watched set.
 */
#include "file_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace skin_view {
namespace {

// Long enough for an editor's save to end, short enough to feel at once.
constexpr int kSettleMilliseconds = 250;

} // namespace

FileWatch::FileWatch(std::function<void()> changed)
    : m_changed(std::move(changed)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    // Starting a running single-shot timer starts it over, so a burst of writes gives one callback
    // 250 ms after the last of them.
    const auto restart = [this] { m_settle.start(); };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, restart);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, restart);
    connect(&m_settle, &QTimer::timeout, this, [this] { m_changed(); });
}

void FileWatch::watch(const std::vector<std::string>& files) {
    // Earlier paths are dropped first, so pictures the skin no longer names stop raising changes.
    const QStringList old = m_watcher.files() + m_watcher.directories();
    if (!old.isEmpty()) {
        m_watcher.removePaths(old);
    }
    QStringList paths;
    for (const std::string& file : files) {
        const QFileInfo info(QString::fromStdString(file));
        if (info.exists()) {
            paths << info.absoluteFilePath();
        }
        // The folder is watched as well, so a file replaced by a rename, or one that appears
        // later, still raises a change.
        if (info.absoluteDir().exists()) {
            paths << info.absolutePath();
        }
    }
    paths.removeDuplicates();
    if (!paths.isEmpty()) {
        m_watcher.addPaths(paths);
    }
}

} // namespace skin_view
