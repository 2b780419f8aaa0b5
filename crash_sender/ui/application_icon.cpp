#include "application_icon.h"

namespace crash_sender_ui {

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        icon.addFile(QStringLiteral(":/crash_sender_ui/pictures/application_icon_%1.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

} // namespace crash_sender_ui
