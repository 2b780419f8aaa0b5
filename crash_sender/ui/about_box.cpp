/*
 * Shows an information box titled with the program name, its text carrying the build's
 * CRASH_SENDER_VERSION, opened window modal without blocking; WA_DeleteOnClose frees it once
 * closed.
 */
#include "about_box.h"

#include <QMessageBox>

namespace crash_sender_ui {

void showAboutBox(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("关于 LumCrashSender"),
                                QStringLiteral("LumCrashSender %1\n发送程序错误报告。")
                                    .arg(QStringLiteral(CRASH_SENDER_VERSION)),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace crash_sender_ui
