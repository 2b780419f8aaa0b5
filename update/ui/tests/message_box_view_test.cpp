// Update's message boxes as the user sees them: in Chinese down to Qt's own
// buttons, and cascading when more than one is open, so that none hides another.
#include "update/ui/message_box_view.h"

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/gui/qt_translations.h"
#include "update/ui/cascade_position.h"

namespace {

using update::Message;
using update::MessageAnswer;
using update::MessageButtons;
using update::MessageIcon;
using update_ui::cascadePosition;
using update_ui::kCascadeStep;

struct CascadeCase {
    const char* name;
    QRect previous;
    QSize size;
    QRect available;
    QPoint expected;
};

class Cascade : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(Cascade, NextBoxGoesOneStepDownAndRightOrStartsAgainAtTheTopLeft) {
    const CascadeCase& c = GetParam();
    EXPECT_EQ(cascadePosition(c.previous, c.size, c.available), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Cascade,
    ::testing::Values(
        CascadeCase{"inside", {300, 200, 250, 120}, {250, 120}, {0, 0, 1024, 768}, {328, 228}},
        CascadeCase{"on_a_second_screen",
                    {1324, 200, 250, 120},
                    {250, 120},
                    {1024, 0, 1024, 768},
                    {1352, 228}},
        CascadeCase{"exactly_filling_the_corner",
                    {746, 620, 250, 120},
                    {250, 120},
                    {0, 0, 1024, 768},
                    {774, 648}},
        CascadeCase{
            "past_the_right_edge", {760, 100, 250, 120}, {250, 120}, {0, 0, 1024, 768}, {0, 0}},
        CascadeCase{
            "past_the_bottom", {100, 630, 250, 120}, {250, 120}, {0, 30, 1024, 738}, {0, 30}},
        CascadeCase{"no_screen_known", {100, 100, 250, 120}, {250, 120}, {}, {128, 128}}),
    [](const auto& test) { return std::string(test.param.name); });

// Boxes owned by a window of Update's size, with Qt's translations loaded as the
// programs load them (the suite's locale is C, which takes Chinese).
class BoxesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(translations, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";
        owner.resize(437, 158);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    void TearDown() override { boxes.closeMessageBoxes(); }

    // Opens a box and records its answer in `answers`.
    QMessageBox* open(const Message& message) {
        boxes.showMessageBox(message, [this](MessageAnswer answer) { answers.push_back(answer); });
        return boxes.openBoxes().back();
    }

    const std::unique_ptr<QTranslator> translations = platform::installQtTranslations(QLocale::c());
    QWidget owner;
    update_ui::QtMessageBoxView boxes{owner};
    std::vector<MessageAnswer> answers;
};

// The texts the button shows, the mnemonic marker taken out.
QString shown(QMessageBox& box, QMessageBox::StandardButton button) {
    QAbstractButton* found = box.button(button);
    return found ? found->text().remove(QLatin1Char('&')) : QString();
}

TEST_F(BoxesFixture, ButtonsReadInChinese) {
    QMessageBox* question = open({"你确定要取消所有更新吗?", "取消更新", MessageIcon::Information,
                                  MessageButtons::YesNoCancel});
    EXPECT_EQ(shown(*question, QMessageBox::Yes), QStringLiteral("是(Y)"));
    EXPECT_EQ(shown(*question, QMessageBox::No), QStringLiteral("否(N)"));
    EXPECT_EQ(shown(*question, QMessageBox::Cancel), QStringLiteral("取消"));
    QMessageBox* error = open({"下载失败", "错误", MessageIcon::Error, MessageButtons::Ok});
    EXPECT_EQ(shown(*error, QMessageBox::Ok), QStringLiteral("确定"));
    EXPECT_EQ(error->windowTitle(), QStringLiteral("错误"));
}

// Regression: every box was centred on the window, so a second box covered the
// first exactly and only the newest could be seen.
TEST_F(BoxesFixture, BoxesOpenAtOnceCascadeFromTheNewest) {
    const Message notice{"提示的文本", "提示", MessageIcon::None, MessageButtons::Ok};
    QMessageBox* first = open(notice);
    QMessageBox* second = open(notice);
    QMessageBox* third = open(notice);
    ASSERT_TRUE(first->isVisible() && second->isVisible() && third->isVisible());
    const QPoint step(kCascadeStep, kCascadeStep);
    const QPoint centred = first->pos();
    EXPECT_TRUE(owner.frameGeometry().contains(first->frameGeometry().center()))
        << "the first box stays over its window";
    EXPECT_EQ(second->pos(), first->pos() + step);
    EXPECT_EQ(third->pos(), second->pos() + step);

    // With the newest answered, the next box takes its place below the second.
    third->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }));
    QMessageBox* fourth = open(notice);
    EXPECT_EQ(fourth->pos(), second->pos() + step);

    // Alone, a box is centred on its window as before.
    boxes.closeMessageBoxes();
    QMessageBox* alone = open(notice);
    EXPECT_EQ(alone->pos(), centred);
}

// Regression: each box was window-modal, and Qt lets only the newest modal box
// of a window take input, so a box shown early (a task waiting on it) could not
// be answered while a later one was open. Real input reaches every box; the
// window behind them takes none until the last is answered.
TEST_F(BoxesFixture, EveryOpenBoxTakesInputAndTheWindowNoneUntilTheLastIsAnswered) {
    auto* windowButton = new QPushButton(QStringLiteral("窗口"), &owner);
    windowButton->setGeometry(10, 100, 80, 24);
    windowButton->show();
    int windowClicks = 0;
    QObject::connect(windowButton, &QPushButton::clicked, [&windowClicks] { ++windowClicks; });

    const Message notice{"提示的文本", "提示", MessageIcon::None, MessageButtons::Ok};
    QMessageBox* older = open(notice);
    open({"你确定要取消所有更新吗?", "取消更新", MessageIcon::Information,
          MessageButtons::YesNoCancel});
    QTest::mouseClick(windowButton, Qt::LeftButton);
    QTest::keyClick(windowButton, Qt::Key_Space);
    EXPECT_EQ(windowClicks, 0) << "the window took input while boxes were open";

    QTest::mouseClick(older->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.front(), MessageAnswer::Ok);
    QMessageBox* newer = boxes.openBoxes().front();
    QTest::mouseClick(newer->button(QMessageBox::Yes), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), MessageAnswer::Yes);

    QTest::mouseClick(windowButton, Qt::LeftButton);
    EXPECT_EQ(windowClicks, 1);
}

} // namespace
