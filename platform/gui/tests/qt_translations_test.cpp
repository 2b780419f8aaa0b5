// Qt's own translations: the standard buttons of a message box read in the
// system's language where Qt has it, and in Chinese otherwise.
#include "platform/gui/qt_translations.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

struct ButtonTexts {
    QString yes;
    QString no;
    QString cancel;
    QString ok;
};

// The texts the buttons show, mnemonic markers taken out ("是(&Y)" shows "是(Y)").
ButtonTexts shownTexts() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("文本"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    const auto shown = [&box](QMessageBox::StandardButton button) {
        return box.button(button)->text().remove(QLatin1Char('&'));
    };
    return {shown(QMessageBox::Yes), shown(QMessageBox::No), shown(QMessageBox::Cancel),
            shown(QMessageBox::Ok)};
}

struct LocaleCase {
    const char* name;
    QLocale locale;
    ButtonTexts expected;
};

const ButtonTexts kChinese{QStringLiteral("是(Y)"), QStringLiteral("否(N)"), QStringLiteral("取消"),
                           QStringLiteral("确定")};

class QtTranslations : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(QtTranslations, StandardButtonsReadInTheLocalesLanguageOrInChinese) {
    const LocaleCase& param = GetParam();
    const auto translator = platform::installQtTranslations(param.locale);
    ASSERT_NE(translator, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";
    const ButtonTexts texts = shownTexts();
    EXPECT_EQ(texts.yes, param.expected.yes);
    EXPECT_EQ(texts.no, param.expected.no);
    EXPECT_EQ(texts.cancel, param.expected.cancel);
    EXPECT_EQ(texts.ok, param.expected.ok);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, QtTranslations,
    ::testing::Values(
        // A service's C locale and a language Qt has no translation for.
        LocaleCase{"c", QLocale::c(), kChinese},
        LocaleCase{"swahili", QLocale(QLocale::Swahili, QLocale::Kenya), kChinese},
        LocaleCase{"simplified_chinese", QLocale(QLocale::Chinese, QLocale::China), kChinese},
        LocaleCase{"traditional_chinese",
                   QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
                   {QStringLiteral("是(Y)"), QStringLiteral("否(N)"), QStringLiteral("取消"),
                    QStringLiteral("確定")}},
        LocaleCase{"german",
                   QLocale(QLocale::German, QLocale::Germany),
                   {QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Abbrechen"),
                    QStringLiteral("OK")}}),
    [](const auto& test) { return std::string(test.param.name); });

// Once the translator is gone, Qt's English texts come back: nothing of it stays
// installed behind the caller's back.
TEST(QtTranslationsLifetime, RemovedWithTheTranslator) {
    {
        const auto translator = platform::installQtTranslations(QLocale::c());
        ASSERT_NE(translator, nullptr);
        EXPECT_EQ(shownTexts().ok, QStringLiteral("确定"));
    }
    EXPECT_EQ(shownTexts().ok, QStringLiteral("OK"));
}

} // namespace
