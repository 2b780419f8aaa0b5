#include "crash_sender/ui/report_dialog.h"

#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "crash_sender/report_inputs.h"
#include "crash_sender/ui/report_dialog_layout.h"
#include "platform/gui/qt_translations.h"
#include "platform/testing/test_files.h"

namespace crash_sender_ui {
namespace {

// A report file in its own folder, named by a command line with the delete flag
// set, so that a close that runs the cleanup shows in the file system.
class ReportDialogTest : public ::testing::Test {
protected:
    ReportDialogTest() {
        std::filesystem::create_directory(m_folder);
        platform::testing::writeFile(m_report, "crash dump");
        const std::string tail =
            "me@example.com#you@example.com#" + m_report.string() + "#1#127.0.0.1#user#pass";
        EXPECT_TRUE(crash_sender::acceptCommandLine(m_inputs, tail));
    }

    template <typename Widget>
    Widget* child(const char* name) {
        auto* found = m_dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QPlainTextEdit* descriptionBox() { return child<QPlainTextEdit>("descriptionBox"); }

    platform::testing::ScratchDirectory m_scratch;
    std::filesystem::path m_folder = m_scratch.path() / "report";
    std::filesystem::path m_report = m_folder / "crash.txt";
    crash_sender::ReportInputs m_inputs;
    CLumCrashSenderDlg m_dialog{m_inputs};
};

struct Place {
    const char* name;
    QRect pixels; // the template's dialog units scaled for base units 6 x 13
};

TEST_F(ReportDialogTest, LaysOutTheTemplateInPixelsForTheDialogFont) {
    EXPECT_EQ(m_dialog.size(), QSize(488, 271));
    const Place places[] = {
        {"sendButton", {17, 239, 102, 23}},       {"closeButton", {138, 239, 111, 23}},
        {"footerLine", {0, 226, 489, 2}},         {"headerLine", {0, 57, 489, 2}},
        {"brandLabel", {407, 219, 66, 13}},       {"apologyLabel", {15, 68, 441, 26}},
        {"descriptionLabel", {15, 104, 180, 13}}, {"descriptionBox", {15, 124, 458, 89}},
    };
    for (const Place& place : places) {
        QWidget* widget = child<QWidget>(place.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place.pixels) << place.name;
    }
    // The etched line under the band starts on the band's next pixel.
    EXPECT_EQ(child<QFrame>("headerLine")->y(), kHeaderBandHeight + 1);
}

TEST_F(ReportDialogTest, ScalesLikeMulDivRoundingHalvesUp) {
    // 325 x 1.5 = 487.5 and 35 x 13/8 = 56.875: both round up; 167 x 13/8 = 271.375 down.
    EXPECT_EQ(dialogUnitsToPixels({1, 1, 325, 167}), QRect(2, 2, 488, 271));
    EXPECT_EQ(dialogUnitsToPixels({0, 35, 0, 4}), QRect(0, 57, 0, 7));
}

TEST_F(ReportDialogTest, ShowsItsTextsAndTheSendButtonIsTheDefault) {
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("错误报告"));
    EXPECT_EQ(child<QPushButton>("sendButton")->text(), QStringLiteral("发送错误报告"));
    EXPECT_TRUE(child<QPushButton>("sendButton")->isDefault());
    EXPECT_EQ(child<QPushButton>("closeButton")->text(), QStringLiteral("关闭程序"));
    EXPECT_FALSE(child<QWidget>("brandLabel")->isEnabled());
    EXPECT_TRUE(m_dialog.description().isEmpty());
}

// Regression: with the desktop's larger default font the grey "KivCrashRpt" was
// cut off at its template width; the dialog font is the 11-pixel one the
// template's units stand for.
TEST_F(ReportDialogTest, LabelsFitTheirPlacesInTheDialogFont) {
    EXPECT_EQ(m_dialog.font().pixelSize(), 11);
    for (const char* name : {"brandLabel", "descriptionLabel"}) {
        const auto* shown = child<QLabel>(name);
        ASSERT_NE(shown, nullptr);
        // The ink, not the advance: the last letter's spacing may fall outside.
        EXPECT_LT(shown->fontMetrics().boundingRect(shown->text()).right(), shown->width()) << name;
    }
}

TEST_F(ReportDialogTest, PaintsTheWhiteBandWithPictureAndBoldTitle) {
    m_dialog.show();
    const QImage shot = m_dialog.grab().toImage();
    ASSERT_EQ(shot.size(), m_dialog.size() * shot.devicePixelRatio());
    // White band: right of the title, and left of the picture.
    EXPECT_EQ(shot.pixelColor(470, 30), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(5, 30), QColor(Qt::white));
    // The picture at (10, 3): the centre of its red warning disc.
    const QColor disc = shot.pixelColor(10 + 45 - 3, 3 + 34 - 5);
    EXPECT_GT(disc.red(), 150);
    EXPECT_LT(disc.green(), 80);
    // The title: dark pixels in the middle of its rectangle, none below the band.
    int dark = 0;
    for (int y = kTitleRect.top(); y <= kTitleRect.bottom(); ++y) {
        for (int x = 100; x < 260; ++x) {
            dark += shot.pixelColor(x, y).lightness() < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 150);
}

TEST_F(ReportDialogTest, EnterInTheDescriptionSendsAndHides) {
    QSignalSpy sent(&m_dialog, &CLumCrashSenderDlg::sendRequested);
    QSignalSpy ended(&m_dialog, &CLumCrashSenderDlg::ended);
    m_dialog.show();
    // QTest types Latin letters only; Chinese arrives as an input method commits it.
    descriptionBox()->insertPlainText(QStringLiteral("它崩溃了"));
    QTest::keyClick(descriptionBox(), Qt::Key_Return);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.description(), QStringLiteral("它崩溃了"));
    EXPECT_TRUE(std::filesystem::exists(m_report)); // sending keeps the report for the mail
}

TEST_F(ReportDialogTest, EnterOnTheKeypadSendsToo) {
    QSignalSpy sent(&m_dialog, &CLumCrashSenderDlg::sendRequested);
    m_dialog.show();
    QTest::keyClick(descriptionBox(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(ReportDialogTest, CtrlEnterBreaksTheLineWithoutSending) {
    QSignalSpy sent(&m_dialog, &CLumCrashSenderDlg::sendRequested);
    m_dialog.show();
    QTest::keyClicks(descriptionBox(), QStringLiteral("one"));
    QTest::keyClick(descriptionBox(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(descriptionBox(), QStringLiteral("two"));
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.description(), QStringLiteral("one\ntwo"));
}

TEST_F(ReportDialogTest, SendButtonClickSendsTheTypedText) {
    QSignalSpy sent(&m_dialog, &CLumCrashSenderDlg::sendRequested);
    m_dialog.show();
    QTest::keyClicks(descriptionBox(), QStringLiteral("clicked"));
    QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_FALSE(m_dialog.isVisible());
    // A close after the send leaves the report to the send session, which deletes
    // it (after success) or keeps it (after a failure): never the close's to delete.
    QSignalSpy ended(&m_dialog, &CLumCrashSenderDlg::ended);
    m_dialog.closeReport();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(std::filesystem::exists(m_report));
}

// Every way of closing is the close command: the report goes (the delete flag is
// set), the dialog hides, ended() comes once and nothing is sent.
struct CloseWay {
    const char* name;
    void (*close)(CLumCrashSenderDlg&);
};

TEST_F(ReportDialogTest, EveryCloseIsTheCloseCommand) {
    const CloseWay ways[] = {
        {"close button",
         [](CLumCrashSenderDlg& dialog) {
             QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("closeButton")),
                               Qt::LeftButton);
         }},
        {"Escape in the description box",
         [](CLumCrashSenderDlg& dialog) {
             QTest::keyClick(dialog.findChild<QPlainTextEdit*>(QStringLiteral("descriptionBox")),
                             Qt::Key_Escape);
         }},
        {"title bar close", [](CLumCrashSenderDlg& dialog) { dialog.close(); }},
    };
    for (const CloseWay& way : ways) {
        SCOPED_TRACE(way.name);
        std::filesystem::create_directory(m_folder);
        platform::testing::writeFile(m_report, "crash dump");
        CLumCrashSenderDlg dialog(m_inputs);
        QSignalSpy sent(&dialog, &CLumCrashSenderDlg::sendRequested);
        QSignalSpy ended(&dialog, &CLumCrashSenderDlg::ended);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        way.close(dialog);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(sent.count(), 0);
        EXPECT_EQ(rejected.count(), 0); // not a bare reject()
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(std::filesystem::exists(m_report));
        EXPECT_FALSE(std::filesystem::exists(m_folder));
        dialog.closeReport(); // a second close: nothing more
        EXPECT_EQ(ended.count(), 1);
    }
}

TEST_F(ReportDialogTest, AboutEntryInTheContextMenuShowsNameAndVersion) {
    // Qt's own texts, as the program loads them (the suite's locale is C: Chinese).
    const auto translations = platform::installQtTranslations(QLocale::c());
    ASSERT_NE(translations, nullptr);
    m_dialog.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 20),
                            m_dialog.mapToGlobal(QPoint(300, 20)));
    QApplication::sendEvent(&m_dialog, &event);
    auto* menu = child<QMenu>("reportMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* about = menu->actions().front();
    EXPECT_EQ(about->text(), QString::fromUtf8(kAboutEntryText));
    about->trigger();
    auto* box = child<QMessageBox>("aboutBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains(QStringLiteral("LumCrashSender")));
    EXPECT_TRUE(box->text().contains(QStringLiteral(CRASH_SENDER_VERSION)));
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_TRUE(m_dialog.isVisible()); // the box leaves the dialog as it was
    box->close();
    menu->close();
}

} // namespace
} // namespace crash_sender_ui
