#pragma once

#include <QIcon>

namespace crash_sender_ui {

// The crash sender's icon, in 48, 32, 24 and 16 pixels, for its windows and its
// notification-area icon. Needs the QGuiApplication.
QIcon applicationIcon();

} // namespace crash_sender_ui
