#include "application_icon.h"

namespace crash_sender_ui {

QIcon applicationIcon() {
    QIcon icon;
    // Each size also drawn at twice the size, for screens of device pixel ratio 2.
    for (const int size : {16, 24, 32, 48}) {
        const QString name =
            QStringLiteral(":/crash_sender_ui/pictures/application_icon_%1").arg(size);
        icon.addFile(name + QStringLiteral(".png"), QSize(size, size));
        icon.addFile(name + QStringLiteral("@2x.png"), QSize(size, size) * 2);
    }
    return icon;
}

} // namespace crash_sender_ui
