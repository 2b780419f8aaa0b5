/*
 * Reports a failed engine start as a modal message box in a QApplication on its own thread,
 * otherwise as one stderr line.
 */
#include "audio/module/init_failure_report.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace audio {

void reportInitFailure(const char* caption, const char* text) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A plain QCoreApplication fails the cast, so it gets the stderr line.
    if (application != nullptr && QThread::currentThread() == application->thread()) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(text),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

} // namespace audio
