// UpDate: takes download tasks from the lobby client, installs them, shows their
// progress in its window and reports each back; it ends a second after the last
// task, or when the user closes it. It reads nothing from its command line but
// Qt's own options.
#include <cstdio>

#include <QApplication>

#include "platform/gui/qt_translations.h"
#include "update/app/application_identity.h"
#include "update/app/program_directory.h"
#include "update/app/start_refusal_box.h"
#include "update/app/update_app.h"
#include "update/app/update_dialog_runner.h"
#include "update/engine/base/trace_log.h"
#include "update/engine/link/socket_library.h"

int main(int argc, char** argv) {
    // The trace log belongs to the folder Update was started from: it is opened
    // before anything else, and before Update's directory becomes the current one.
    update::traceLog();

    QApplication application(argc, argv);
    // Update ends when its window has ended (InitInstance returns), never because
    // Qt saw its last window close, such as a message box shown before the window.
    QApplication::setQuitOnLastWindowClosed(false);
    const auto translations = platform::installQtTranslations();
    update_app::applyApplicationIdentity();
    if (const auto problem = update_app::enterProgramDirectory()) {
        std::fprintf(stderr, "UpDate: %s\n", problem->words.c_str());
        // Started from a desktop, nobody reads standard error.
        if (update_app::windowsReachAScreen()) {
            update_app::showStartRefusal(*problem);
        }
        return 1;
    }

    update_app::CUpDateApp app(update::systemSocketLibrary(), update_app::runUpdateDialog);
    app.InitInstance();
    return app.exitCode();
}
