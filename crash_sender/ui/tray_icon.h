#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace crash_sender_ui {

// The progress dialog's icon in the notification area. Desktops without one (and
// every headless run) get no TrayIcon at all, and the dialog then never hides
// itself where the user could not get it back.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Puts the icon with `tip` into the notification area; `onLeftClick` runs on the
    // user-interface thread for each left click on it.
    virtual void show(const QString& tip, std::function<void()> onLeftClick) = 0;
    // A balloon message with `title` and `text`, shown for `seconds` at most.
    virtual void showBalloon(const QString& title, const QString& text, int seconds) = 0;
    // Takes the icon out of the notification area.
    virtual void hide() = 0;
};

// The desktop's notification area, or nullptr when it has none
// (QSystemTrayIcon::isSystemTrayAvailable).
std::unique_ptr<TrayIcon> makeSystemTrayIcon();

} // namespace crash_sender_ui
