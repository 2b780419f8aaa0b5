// LumCrashSender: started after a crash with one argument of seven '#'-separated
// fields; asks the user to describe what happened and mails the crash report.
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <utility>

#include <QApplication>

#include "crash_sender/app/crash_sender_app.h"
#include "platform/gui/qt_translations.h"

int main(int argc, char** argv) {
    const std::span<char* const> arguments(argv + 1, argv + argc);
    if (crash_sender_app::asksForHelp(arguments)) {
        std::cout << crash_sender_app::usageText();
        return 0;
    }
    // The fields are taken before Qt removes the options it knows from argv: they
    // belong to the caller's command line as it was written.
    const std::string tail = crash_sender::commandLineTail(arguments);

    auto inputs = crash_sender_app::acceptStartCommandLine(tail, std::cerr);
    if (!inputs) {
        return 2; // the program's only exit status with a meaning: a bad command line
    }

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto translations = platform::installQtTranslations();
    crash_sender_app::CLumCrashSenderApp app(
        std::move(*inputs), [] { QCoreApplication::quit(); },
        crash_sender_app::plaintextLoginAllowed(
            std::getenv(crash_sender_app::kPlaintextLoginVariable)));
    app.InitInstance();
    return QApplication::exec();
}
