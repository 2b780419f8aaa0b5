// The download list on its pixels and geometry: the progress bar's segments, the
// installing text, row colours, the header, the row buttons and what a press on
// them posts, and that an idle list does not repaint.
#include "update/ui/merrow_list.h"

#include <cmath>
#include <limits>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include "update/engine/base/task_message.h"
#include "update/ui/com_body_header.h"
#include "update/ui/download_list_config.h"
#include "update/ui/list_font.h"
#include "update/ui/lum_button.h"
#include "update/ui/merrow_task_list_view.h"
#include "update/ui/tests/coloured_window.h"

namespace {

using update::MyMessageCode;
using update::TaskMessage;
using update_ui::CMerrowDlg;
using update_ui::HeaderStyle;
using update_ui::RowState;

constexpr QRgb kParentColour = qRgb(0, 0, 255);
constexpr QRgb kOdd = qRgb(242, 243, 246);
constexpr QRgb kEven = qRgb(220, 235, 246);
constexpr QRgb kFrame = qRgb(90, 90, 90);
constexpr QRgb kGreen = qRgb(0, 200, 0);
constexpr QRgb kRed = qRgb(200, 0, 0);
constexpr int kProgressColumn = 2;

QImage solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class RecordingTarget : public update::MessageTarget {
public:
    void Post(TaskMessage message) override { posted.push_back(message); }
    std::vector<TaskMessage> posted;
};

// Counts paint events of a widget and keeps the last one's region.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastRegion = static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int paints = 0;
    QRegion lastRegion;
};

// The list as the dialog sets it up, 431 x 120 in a blue window, with solid
// pictures for the bar: a grey 135-pixel frame and 1-pixel green and red segments.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        update_ui::configureDownloadList(list);
        list.setProgressImages(solid(135, 12, kFrame), solid(1, 12, kGreen), solid(1, 12, kRed));
        list.setNotifyWindow(&target);
        list.setGeometry(0, 0, 431, 120);
        ASSERT_TRUE(update_ui_test::showActiveWindow(window, kParentColour, QSize(470, 200)));
    }

    void addRows(int count) {
        for (int row = 0; row < count; ++row) {
            list.InsertRow(row, QStringLiteral("task %1").arg(row));
        }
    }

    QImage shot() { return list.viewport()->grab().toImage(); }

    // The bar's middle line of a row, from one pixel inside the frame.
    int barRun(const QImage& image, int row, QRgb colour) {
        const QRect cell = list.cellRect(row, kProgressColumn);
        const int y = cell.top() + (cell.height() - 12) / 2 + 6;
        int run = 0;
        while (cell.left() + 1 + run < image.width() &&
               image.pixel(cell.left() + 1 + run, y) == colour) {
            ++run;
        }
        return run;
    }

    // A cell as it should look: `text` centred on `background` in the list's font.
    QImage expectedCell(int row, int column, const QString& text, QRgb background) {
        const QRect cell = list.cellRect(row, column);
        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        painter.setFont(update_ui::listFont());
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
        return image;
    }

    QImage cellOf(const QImage& image, int row, int column) {
        return image.copy(list.cellRect(row, column)).convertToFormat(QImage::Format_RGB32);
    }

    RecordingTarget target;
    QWidget window;
    CMerrowDlg list{&window};
};

struct ProgressCase {
    float fraction;
    int percent;
    int segments;
};

class ProgressBar : public ListFixture, public ::testing::WithParamInterface<ProgressCase> {};

// Segments: trunc(percent / 100 x 135) / 1 - 2, drawn from one pixel inside the
// frame. Regression: fractions outside 0..1, NaN and infinity, which the
// unpacking library may report, are clamped; unclamped, -1 showed "-100 %" and
// NaN or infinity became an undefined int that spent a minute drawing segments.
TEST_P(ProgressBar, ShowsItsPercentAndSegments) {
    const ProgressCase c = GetParam();
    addRows(1);
    list.SetRowProgress(0, c.fraction);
    EXPECT_EQ(list.rowPercent(0), c.percent);
    const QImage image = shot();
    EXPECT_EQ(barRun(image, 0, kGreen), c.segments);
    const QRect cell = list.cellRect(0, kProgressColumn);
    const int y = cell.top() + 11;
    EXPECT_EQ(image.pixel(cell.left() + 1 + c.segments, y), kFrame);
    EXPECT_NE(image.pixel(cell.left() + 135, y), kGreen);
}

INSTANTIATE_TEST_SUITE_P(
    Fractions, ProgressBar,
    ::testing::Values(ProgressCase{0.99f, 100, 133}, ProgressCase{0.5f, 50, 65},
                      ProgressCase{0.37f, 37, 47}, ProgressCase{0.01f, 1, 0},
                      ProgressCase{0.0f, 0, 0}, ProgressCase{1.0f, 100, 133},
                      ProgressCase{std::numeric_limits<float>::quiet_NaN(), 0, 0},
                      ProgressCase{2.0f, 100, 133}, ProgressCase{-1.0f, 0, 0},
                      ProgressCase{std::numeric_limits<float>::infinity(), 100, 133}));

TEST_F(ListFixture, PercentTextIsDrawnAtTheCellsRight) {
    addRows(1);
    list.SetRowProgress(0, 0.5f);
    const QImage image = shot();
    const QRect cell = list.cellRect(0, kProgressColumn);
    QImage expected = expectedCell(0, kProgressColumn, QString(), kEven);
    {
        QPainter painter(&expected);
        painter.drawImage(0, 5, solid(135, 12, kFrame));
        painter.drawImage(QRect(1, 5, 65, 12), solid(1, 12, kGreen));
        painter.setFont(update_ui::listFont());
        painter.drawText(expected.rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("50 %"));
    }
    EXPECT_EQ(image.copy(cell).convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(ListFixture, InstallingShowsItsTextAndRedSegmentsThenBackToSizeAndGreen) {
    addRows(1);
    list.SetRowSize(0, 1234);
    list.SetRowProgress(0, 0.5f);
    list.SetRowState(0, RowState::Installing);
    QImage image = shot();
    EXPECT_EQ(cellOf(image, 0, 1), expectedCell(0, 1, QStringLiteral("正在安装.."), kEven));
    EXPECT_EQ(barRun(image, 0, kRed), 65);

    list.SetRowState(0, RowState::Downloading);
    image = shot();
    EXPECT_EQ(list.rowText(0, 1), QStringLiteral("1234"));
    EXPECT_EQ(cellOf(image, 0, 1), expectedCell(0, 1, QStringLiteral("1234"), kEven));
    EXPECT_EQ(barRun(image, 0, kGreen), 65);
}

TEST_F(ListFixture, ABarWithoutItsPicturesStaysEmpty) {
    addRows(1);
    list.setProgressImages(solid(135, 12, kFrame), solid(1, 12, kGreen), QImage());
    list.SetRowProgress(0, 0.5f);
    list.SetRowState(0, RowState::Installing);
    EXPECT_EQ(cellOf(shot(), 0, kProgressColumn), expectedCell(0, kProgressColumn, {}, kEven));
}

TEST_F(ListFixture, TheSameSpeedTwiceLeavesTheSecondRowsText) {
    addRows(2);
    list.SetRowSpeed(0, 12.5f);
    list.SetRowSpeed(1, 12.5f);
    EXPECT_EQ(list.rowText(0, 3), QStringLiteral("      12.5"));
    EXPECT_EQ(list.rowText(1, 3), QString());
    list.SetRowSpeed(1, 3.0f);
    EXPECT_EQ(list.rowText(1, 3), QStringLiteral("       3.0"));
}

// A retrying download's speed cell names the retry; the speed it had before
// comes back with the next refresh, even when it is the last one set.
TEST_F(ListFixture, ARetryTakesTheSpeedCellUntilTheNextSpeed) {
    addRows(2);
    update_ui::MerrowTaskListView view(list);
    view.SetRowSpeed(1, 12.5f);
    view.SetRowRetry(1, 2, 3);
    EXPECT_EQ(list.rowText(1, 3), QStringLiteral("重试 2/3"));
    EXPECT_EQ(list.rowText(0, 3), QString());
    view.SetRowSpeed(1, 12.5f);
    EXPECT_EQ(list.rowText(1, 3), QStringLiteral("      12.5"));
}

TEST_F(ListFixture, RowColoursAlternateAndTheOddColourContinuesBelowTheLastRow) {
    addRows(2);
    const QImage image = shot();
    EXPECT_EQ(image.pixel(2, list.rowRect(0).top() + 1), kEven);
    EXPECT_EQ(image.pixel(2, list.rowRect(1).top() + 1), kOdd);
    for (int y = list.rowRect(1).bottom() + 1; y < image.height(); ++y) {
        ASSERT_EQ(image.pixel(2, y), kOdd) << y;
        ASSERT_EQ(image.pixel(430, y), kOdd) << y;
    }
}

// Regression: with no rows the list painted nothing, so the window behind (black
// on a plain X server, the desktop under a compositor) showed through it, before
// the first task and again once the last row was gone.
TEST_F(ListFixture, WithoutRowsTheListAreaIsWhite) {
    const auto expectWhite = [this](const char* when) {
        SCOPED_TRACE(when);
        const QImage image = window.grab().toImage();
        const QRect area = list.viewport()->geometry();
        for (const QPoint at :
             {area.topLeft(), area.center(), area.bottomRight(), QPoint(area.right(), area.top()),
              QPoint(area.left(), area.bottom())}) {
            EXPECT_EQ(image.pixel(at), qRgb(255, 255, 255)) << at.x() << "," << at.y();
        }
    };
    expectWhite("before the first row");
    list.InsertRow(0, QStringLiteral("一号"));
    list.DeleteRow(0);
    expectWhite("after the last row went");
}

// Regression: long names were cut to what fits in the 85-pixel column with no
// way to read the rest. The tooltip over a name cell tells the whole name, also
// past the 29 characters a cell holds; other cells and the empty area give none.
TEST_F(ListFixture, TheNameCellsTooltipTellsTheWholeName) {
    const QString longName = QStringLiteral("星际远航").repeated(8);
    list.InsertRow(0, longName);
    list.InsertRow(1, QStringLiteral("二号"));
    const auto tipAt = [this](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(list.cellRect(0, 1).center()), QString()) << "the size cell";
    EXPECT_EQ(tipAt(QPoint(10, list.rowRect(1).bottom() + 10)), QString()) << "below the rows";
    EXPECT_EQ(tipAt(list.cellRect(0, 0).center()), longName);
    EXPECT_EQ(tipAt(list.cellRect(1, 0).topLeft()), QStringLiteral("二号"));
    QToolTip::hideText();
}

// Regression: "大小(KB)" showed as "大小(..." in its 60-pixel column, because the
// Latin letters of the CJK font Linux has are wider than on Windows and the
// title kept 6-pixel margins. Every title of Update's list is shown whole in the
// fonts the package brings, inside its own column.
TEST_F(ListFixture, EveryHeaderTitleIsShownWholeInsideItsColumn) {
    const QFontMetrics metrics(list.headerView()->font());
    for (int item = 0; item < list.columnCount(); ++item) {
        const QString full =
            list.headerView()->model()->headerData(item, Qt::Horizontal).toString();
        SCOPED_TRACE(full.toStdString());
        const update_ui::HeaderTitle title = list.headerView()->title(item);
        EXPECT_EQ(title.text, full);
        EXPECT_LE(metrics.horizontalAdvance(title.text), title.rect.width());
        const int left = list.headerView()->sectionViewportPosition(item);
        EXPECT_GE(title.rect.left(), left + 1);
        EXPECT_LE(title.rect.right(), left + list.headerView()->sectionSize(item) - 2);
    }
    // Where the room is there, the margins are Windows' 6 pixels.
    EXPECT_EQ(list.headerView()->title(2).rect.left(),
              list.headerView()->sectionViewportPosition(2) + 6);
}

TEST_F(ListFixture, HeaderIsAsHighAsItsBackgroundAndRowsStartBelowIt) {
    EXPECT_EQ(list.headerView()->height(), 23);
    EXPECT_EQ(list.viewport()->geometry().top(), 23);
    EXPECT_EQ(list.rowHeight(), 23);
}

TEST_F(ListFixture, HeaderPaintsBackgroundSeparatorsAndTheLastItemsOverhang) {
    constexpr QRgb kBackground = qRgb(10, 20, 30);
    constexpr QRgb kSeparator = qRgb(200, 100, 50);
    constexpr QRgb kBack = qRgb(218, 221, 228);
    update_ui::HeaderSkin skin;
    skin.background = solid(10, 23, kBackground);
    skin.alternate = skin.background;
    skin.separator = solid(2, 18, kSeparator);
    skin.backColour = QColor(kBack);
    skin.textColour = QColor(4, 73, 142);
    skin.style = HeaderStyle::Bitmap;
    list.headerView()->setSkin(skin);
    list.resize(460, 120); // wider than the columns (431)
    const QImage image = list.headerView()->grab().toImage();
    EXPECT_EQ(image.pixel(1, 1), kBackground);
    EXPECT_EQ(image.pixel(81, 10), kBackground);
    // The separator: 3 pixels from the item's right edge, from 1 below the top
    // to 3 above the bottom.
    for (const int x : {82, 83, 84}) {
        EXPECT_EQ(image.pixel(x, 0), kBackground) << x;
        EXPECT_EQ(image.pixel(x, 1), kSeparator) << x;
        EXPECT_EQ(image.pixel(x, 19), kSeparator) << x;
        EXPECT_EQ(image.pixel(x, 20), kBackground) << x;
    }
    EXPECT_EQ(image.pixel(431 + 9, 10), kBackground);
    EXPECT_EQ(image.pixel(431 + 10, 10), kBack);
    // The title is drawn in the text colour over the background.
    bool text = false;
    for (int x = 6; x < 79 && !text; ++x) {
        for (int y = 2; y < 21 && !text; ++y) {
            text = image.pixel(x, y) != kBackground;
        }
    }
    EXPECT_TRUE(text);
}

// Dragging a divider resizes an ordinary header (so the input really drags);
// the list's header keeps its widths.
TEST_F(ListFixture, HeaderDividersCannotBeDragged) {
    QStandardItemModel model(0, 2);
    QHeaderView ordinary(Qt::Horizontal, &window);
    ordinary.setModel(&model);
    ordinary.resizeSection(0, 85);
    ordinary.setGeometry(0, 150, 300, 23);
    ordinary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QHeaderView* header : {&ordinary, static_cast<QHeaderView*>(list.headerView())}) {
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(85, 10));
        QTest::mouseMove(header->viewport(), QPoint(100, 10));
        QTest::mouseMove(header->viewport(), QPoint(120, 10));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(120, 10));
    }
    EXPECT_GT(ordinary.sectionSize(0), 85);
    EXPECT_EQ(list.headerView()->sectionSize(0), 85);
}

TEST_F(ListFixture, RowButtonsSitCentredBetweenTheirColumnAndTheRowsEnd) {
    addRows(2);
    for (int row = 0; row < 2; ++row) {
        const update_ui::LumButton* button = list.rowButton(row);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // Column 4 starts at 395; (431 - 395 - 15) / 2 = 10.5; (23 - 13) / 2 = 5.
        EXPECT_EQ(button->geometry(), QRect(405, row * 23 + 5, 15, 13));
    }
}

TEST_F(ListFixture, ManyRowsBringA17PixelScrollBarAndNoHorizontalOne) {
    addRows(5);
    list.SetColumnWidth(0, 68);
    // Qt shows a scroll bar from its event loop once its range is set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(list.verticalScrollBar()->width(), 17);
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    EXPECT_EQ(list.viewport()->width(), 431 - 17);
    EXPECT_EQ(list.headerView()->width(), 431 - 17);
    EXPECT_EQ(list.rowRect(0).width(), list.viewport()->width());
}

TEST_F(ListFixture, ButtonsAreMadeForShownRowsAndFollowScrolling) {
    addRows(6); // 97 pixels of rows show rows 0 to 4
    EXPECT_EQ(list.rowButton(5), nullptr);
    list.EnsureRowVisible(5);
    ASSERT_NE(list.rowButton(5), nullptr);
    EXPECT_TRUE(list.rowButton(5)->isVisible());
    EXPECT_EQ(list.rowButton(5)->y(), list.rowRect(5).top() + 5);
    EXPECT_FALSE(list.rowButton(0)->isVisible());
    EXPECT_LE(list.rowRect(5).bottom(), list.viewport()->height() - 1);
}

TEST_F(ListFixture, APressOnARowButtonPostsItsRowOnce) {
    addRows(3);
    // The cursor passes over row 0 first: the row posted is the button's own.
    QTest::mouseMove(list.viewport(), list.rowRect(0).center());
    update_ui::LumButton* button = list.rowButton(2);
    QTest::mouseMove(button, button->rect().center());
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_EQ(target.posted.size(), 1u);
    EXPECT_EQ(target.posted[0].code, MyMessageCode::CancelRow);
    EXPECT_EQ(target.posted[0].row, 2);
    EXPECT_EQ(target.posted[0].record, nullptr);
}

TEST_F(ListFixture, PressesElsewherePostNothing) {
    addRows(3);
    update_ui::LumButton* button = list.rowButton(1);
    // The list's own coordinates that a button has in its own.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, button->rect().center());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, button->rect().center());
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.cellRect(1, 3).center());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.cellRect(1, 3).center());
    QTest::mousePress(button, Qt::RightButton, {}, button->rect().center());
    QTest::mouseRelease(button, Qt::RightButton, {}, button->rect().center());
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(target.posted.empty());
}

// The engine deletes a row and then hides the button of its index: the task that
// moved up into that index must keep a visible button.
TEST_F(ListFixture, ADeletedRowsButtonServesTheTaskThatMovesUp) {
    addRows(4);
    std::vector<update_ui::LumButton*> buttons;
    for (int row = 0; row < 4; ++row) {
        buttons.push_back(list.rowButton(row));
        ASSERT_NE(buttons.back(), nullptr);
    }
    list.DeleteRow(2);
    list.HideRowButton(2);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.rowText(2, 0), QStringLiteral("task 3"));
    EXPECT_FALSE(buttons[3]->isVisible());
    EXPECT_EQ(list.rowButton(2), buttons[2]);
    EXPECT_TRUE(buttons[2]->isVisible());
    EXPECT_EQ(buttons[2]->y(), list.rowRect(2).top() + 5);

    QTest::mousePress(buttons[2], Qt::LeftButton, {}, buttons[2]->rect().center());
    QTest::mouseRelease(buttons[2], Qt::LeftButton, {}, buttons[2]->rect().center());
    ASSERT_EQ(target.posted.size(), 1u);
    EXPECT_EQ(target.posted[0].row, 2);

    // A new task taking index 3 shows that index's button again.
    list.InsertRow(3, QStringLiteral("task 4"));
    EXPECT_EQ(list.rowButton(3), buttons[3]);
    EXPECT_TRUE(buttons[3]->isVisible());
}

// The engine feeds every row ten times a second; unchanged values must not
// repaint, and a change repaints its row only.
TEST_F(ListFixture, AnIdleListDoesNotRepaint) {
    addRows(3);
    for (int row = 0; row < 3; ++row) {
        list.SetRowProgress(row, 0.25f * static_cast<float>(row));
    }
    list.SetRowSpeed(1, 80.0f);
    QTest::qWait(50);
    PaintCounter counter;
    list.viewport()->installEventFilter(&counter);
    for (int tick = 0; tick < 20; ++tick) {
        for (int row = 0; row < 3; ++row) {
            list.SetRowState(row, RowState::Downloading);
            list.SetRowProgress(row, 0.25f * static_cast<float>(row));
            list.SetRowSpeed(row, 80.0f);
        }
        QTest::qWait(10);
    }
    EXPECT_EQ(counter.paints, 0);

    list.SetRowProgress(1, 0.9f);
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(counter.lastRegion.boundingRect(), list.rowRect(1));
    list.viewport()->removeEventFilter(&counter);
}

// The engine's port reaches the list: UTF-8 names, sizes beyond 32 bits, the
// installing flag, and the column width the engine narrows.
TEST_F(ListFixture, TheEnginesPortDrivesTheList) {
    update_ui::MerrowTaskListView view(list);
    view.InsertRow(0, "五子棋");
    view.InsertRow(0, "first");
    view.SetRowSize(1, 5'000'000'000L);
    view.SetRowState(1, true);
    view.SetRowProgress(1, 0.5f);
    view.SetRowSpeed(1, 7.0f);
    view.SetColumnWidth(0, 68);
    EXPECT_EQ(list.rowText(0, 0), QStringLiteral("first"));
    EXPECT_EQ(list.rowText(1, 0), QStringLiteral("五子棋"));
    EXPECT_EQ(list.rowText(1, 1), QStringLiteral("5000000000"));
    EXPECT_EQ(list.rowState(1), RowState::Installing);
    EXPECT_EQ(list.rowPercent(1), 50);
    EXPECT_EQ(list.rowText(1, 3), QStringLiteral("       7.0"));
    EXPECT_EQ(list.headerView()->sectionSize(0), 68);
    view.SetRowState(1, false);
    EXPECT_EQ(list.rowState(1), RowState::Downloading);
    view.DeleteRow(0);
    view.HideRowButton(0);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_TRUE(list.rowButton(0)->isVisible());
    EXPECT_FALSE(list.rowButton(1)->isVisible());
}

} // namespace
