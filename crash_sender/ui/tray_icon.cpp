/*
 * Backs TrayIcon with a QSystemTrayIcon, which makeSystemTrayIcon hands out only when the desktop
 * reports a notification area.
 */
#include "tray_icon.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace crash_sender_ui {
namespace {

constexpr int kMillisecondsPerSecond = 1000;

class SystemTrayIcon final : public TrayIcon {
public:
    void show(const QString& tip, std::function<void()> onLeftClick) override {
        QIcon icon = QApplication::windowIcon();
        // Without an application window icon, the style's warning icon is used, so the tray entry
        // always has an image.
        if (icon.isNull()) {
            icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        }
        m_icon.setIcon(icon);
        m_icon.setToolTip(tip);
        QObject::connect(
            &m_icon, &QSystemTrayIcon::activated, &m_icon,
            [onLeftClick = std::move(onLeftClick)](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is the single left click; other activation reasons are ignored.
                if (reason == QSystemTrayIcon::Trigger) {
                    onLeftClick();
                }
            });
        m_icon.show();
    }

    void showBalloon(const QString& title, const QString& text, int seconds) override {
        // showMessage takes milliseconds, so 5 seconds become 5000.
        m_icon.showMessage(title, text, QSystemTrayIcon::Information,
                           seconds * kMillisecondsPerSecond);
    }

    void hide() override { m_icon.hide(); }

private:
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<TrayIcon> makeSystemTrayIcon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    return std::make_unique<SystemTrayIcon>();
}

} // namespace crash_sender_ui
