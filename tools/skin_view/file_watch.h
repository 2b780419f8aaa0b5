#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace skin_view {

// Calls back once watched files have stayed still for a moment after a change:
// editors write a file in several steps, or write a new one and rename it over the
// old, which a watch on the file alone does not follow.
class FileWatch : public QObject {
public:
    explicit FileWatch(std::function<void()> changed);

    // Watches exactly `files` (those that exist) and the folders they are in.
    void watch(const std::vector<std::string>& files);

private:
    std::function<void()> m_changed;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace skin_view
