#include "platform/gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace platform {
namespace {

const QLocale kFallback(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);

} // namespace

std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the standard buttons' texts; QTranslator tries each of the
    // locale's languages in turn (zh_TW, then zh, ...).
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        !translator->load(kFallback, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace platform
