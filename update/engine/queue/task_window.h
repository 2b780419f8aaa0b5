#pragma once

#include <functional>
#include <string>

namespace update {

// What the task queue needs of Update's window besides its list. Called on the UI
// thread only (see TaskQueue).
class TaskWindow {
public:
    virtual ~TaskWindow() = default;

    // One row (24 pixels) taller. The queue decides when (see SkinHeights).
    virtual void GrowSkinByRow() = 0;
    // Scrolls the list to its last row and raises the window once.
    virtual void BringListToFront() = 0;
    // The task list has become empty: the close timer starts (see UpdateController).
    virtual void StartCloseTimer() = 0;
    // Shows a notice ("提示", OK only) and returns at once, without waiting for the
    // user; `closed` is called on the UI thread once the user has closed it, and
    // never when Update closes first.
    virtual void showNotice(const std::string& text, std::function<void()> closed) = 0;
};

} // namespace update
