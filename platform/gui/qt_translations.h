#pragma once

#include <memory>

#include <QLocale>
#include <QTranslator>

namespace platform {

// Loads Qt's own translations (the texts of its standard buttons and dialogs:
// Yes, No, Cancel, OK) for the languages of `locale` from Qt's translations
// folder and installs them in the running application. Every text of ours is
// Chinese, so where Qt has no translation for `locale` (the C locale of a
// service, a language it does not know), Chinese is taken. Call after the
// QApplication is made and before the first window. The translator stays
// installed while the returned object lives; null when not even the Chinese
// translations are there (Debian's qt6-translations-l10n is missing), and Qt
// then shows its English texts.
std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale = QLocale::system());

} // namespace platform
