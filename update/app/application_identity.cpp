#include "update/app/application_identity.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

#include "update/app/application_version.h"
#include "update/ui/skin_bitmaps.h"

namespace update_app {
namespace {

constexpr int kApplicationIconId = 128;

} // namespace

void applyApplicationIdentity() {
    // Renaming the executable renames the application, as on Windows, where the
    // default caption of a message box is the executable's base name.
    QApplication::setApplicationName(
        QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    QApplication::setApplicationVersion(QString::fromUtf8(kApplicationVersion));
    // No display name: Qt would append it to every window title on X11 ("游戏更新
    // — 自动更新程序"), and the title bar and task bar must show the captions
    // alone. The product name lives in the desktop entry.
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(update_ui::loadSkinBitmap(kApplicationIconId))));
}

} // namespace update_app
