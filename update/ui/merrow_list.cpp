/*
 * Implements the download list as a scroll area whose viewport paints rows itself from m_rows. Its
 * CComBodyClass header is fed by a QStandardItemModel that holds only the column titles. The
 * vertical scroll bar's value is the top row index, so row rectangles, painting, tooltips and
 * button placement all derive from topRow() and rowHeight(). Setters store a text, percent or
 * state and repaint only that row; inserts and deletes repaint from their row down. relayout
 * places the header, resets the scroll range and moves the lazily made row buttons, whose left
 * presses the event filter turns into CancelRow messages.
 */
#include "merrow_list.h"

#include <algorithm>

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>

#include "update/engine/base/task_message.h"
#include "update/engine/base/update_messages.h"
#include "update/ui/com_body_header.h"
#include "update/ui/list_font.h"
#include "update/ui/lum_button.h"
#include "update/ui/progress_cell.h"
#include "update/ui/skin_bitmaps.h"

namespace update_ui {
namespace {

constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kSpeedColumn = 3;
// No speed is negative: a last speed that no SetRowSpeed matches.
constexpr float kNoSpeed = -1.0f;
constexpr int kButtonColumn = 4;
// Windows builds read a cell text into a 30-byte buffer.
constexpr int kTextLimit = 29;
// The vertical scroll bar is as wide as on Windows, so column widths chosen
// there fill the list here too.
constexpr int kScrollBarWidth = 17;

// Only the scroll bar's thickness is overridden; every other metric comes from the style the proxy
// wraps.
class ScrollBarWidthStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) {
            return kScrollBarWidth;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

CMerrowDlg::CMerrowDlg(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_header(new CComBodyClass(this))
    , m_columns(new QStandardItemModel(this))
    , m_scrollBarStyle(new ScrollBarWidthStyle) {
    // Given a parent so the list deletes it; QWidget::setStyle does not take ownership.
    m_scrollBarStyle->setParent(this);
    setFont(listFont());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setStyle(m_scrollBarStyle);
    // The scroll value counts rows, so one arrow step moves exactly one row.
    verticalScrollBar()->setSingleStep(1);
    // The list area is white where no row is, as a list view's own background:
    // with no rows the window behind must not show through.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(palette);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The model has no rows; it supplies the header only with column count and titles.
    m_header->setModel(m_columns);
    // A width change moves cells and the button column, so both repaint and button placement
    // follow.
    QObject::connect(m_header, &QHeaderView::sectionResized, this, [this] {
        viewport()->update();
        placeRowButtons();
    });
    // Run here so the header has its place and margin before the first show.
    relayout();
}

void CMerrowDlg::SetRowColors(const QColor& odd, const QColor& even, const QColor& text,
                              const QColor&, const QColor&) {
    m_rowColourOdd = odd;
    m_rowColourEven = even;
    m_textColour = text;
    viewport()->update();
}

void CMerrowDlg::LoadProgressImages(int frameId, int downloadSegmentId, int installSegmentId) {
    m_frameImage = loadSkinBitmaps(frameId);
    m_downloadSegment = loadSkinBitmaps(downloadSegmentId);
    m_installSegment = loadSkinBitmaps(installSegmentId);
    viewport()->update();
}

void CMerrowDlg::setProgressImages(const QImage& frame, const QImage& downloadSegment,
                                   const QImage& installSegment) {
    // Images given directly have no sharp version.
    m_frameImage = {frame, {}};
    m_downloadSegment = {downloadSegment, {}};
    m_installSegment = {installSegment, {}};
    viewport()->update();
}

void CMerrowDlg::SetHeaderImages(int backgroundId, int alternateId, const QColor& backColour,
                                 const QColor& textColour, HeaderStyle style, int separatorId) {
    m_header->SetImages(backgroundId, alternateId, backColour, textColour, style, separatorId);
    // The header's height can change with its background, so the viewport margin and everything
    // under it are laid out again.
    relayout();
}

void CMerrowDlg::SetButtonBitmap(int id) {
    // Buttons already made keep their strip; only buttonFor reads this one.
    m_buttonStrip = loadSkinBitmaps(id);
}

void CMerrowDlg::setButtonImage(const QImage& strip) {
    m_buttonStrip = {strip, {}};
}

void CMerrowDlg::SetRowHeight(int height) {
    // Negative heights become 0, which rowHeight turns into the font height plus 4, keeping the
    // divisors in visibleRows and showNameTip above zero.
    m_rowHeight = std::max(height, 0);
    relayout();
    viewport()->update();
}

int CMerrowDlg::rowHeight() const {
    return m_rowHeight > 0 ? m_rowHeight : fontMetrics().height() + 4;
}

void CMerrowDlg::setProgressColumn(int column) {
    if (column != m_progressColumn) {
        m_progressColumn = column;
        viewport()->update();
    }
}

void CMerrowDlg::InsertColumn(int column, const QString& title, int width) {
    // Inserting at 9 with 3 columns adds the column at index 3.
    column = std::clamp(column, 0, columnCount());
    m_columns->insertColumn(column);
    m_columns->setHorizontalHeaderItem(column, new QStandardItem(title));
    // Texts at or after the index shift right, so they stay under their titles; a row too short to
    // reach the index is left as it is, and rowText reads its missing cells as empty.
    for (QStringList& texts : m_rows) {
        if (column <= texts.size()) {
            texts.insert(column, QString());
        }
    }
    // The header gives the new section a default size; this sets the requested width.
    m_header->resizeSection(column, width);
    viewport()->update();
    placeRowButtons();
}

void CMerrowDlg::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < columnCount()) {
        m_header->resizeSection(column, std::max(width, 0));
    }
}

int CMerrowDlg::columnCount() const {
    return m_columns->columnCount();
}

void CMerrowDlg::InsertRow(int row, const QString& name) {
    row = std::clamp(row, 0, rowCount());
    // The row holds only its name; setCellText pads the other cells when it writes them.
    m_rows.insert(row, QStringList{name});
    // The range is updated first so that, after a delete, the scroll bar clamps its value before
    // the repaint below reads topRow.
    updateScrollBar();
    updateFromRow(row);
    placeRowButtons();
}

void CMerrowDlg::DeleteRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    m_rows.removeAt(row);
    updateScrollBar();
    updateFromRow(row);
    placeRowButtons();
}

// With 5 visible rows and top 0, row 7 sets the top to 3, showing rows 3 to 7.
void CMerrowDlg::EnsureRowVisible(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const int top = topRow();
    if (row < top) {
        verticalScrollBar()->setValue(row);
    } else if (row >= top + visibleRows()) {
        verticalScrollBar()->setValue(row - visibleRows() + 1);
    }
}

void CMerrowDlg::SetRowState(int row, RowState state) {
    // Downloading is the absent entry, so it is erased rather than stored; an unchanged state
    // repaints nothing.
    if (state == rowState(row)) {
        return;
    }
    if (state == RowState::Downloading) {
        m_rowStates.erase(row);
    } else {
        m_rowStates[row] = state;
    }
    updateRow(row);
}

void CMerrowDlg::SetRowProgress(int row, float fraction) {
    // Compared as a whole percent, so steps within the same percent repaint nothing.
    const int percent = percentFromFraction(fraction);
    if (percent != rowPercent(row)) {
        m_rowPercents[row] = percent;
        updateRow(row);
    }
}

void CMerrowDlg::SetRowSpeed(int row, float speedKb) {
    if (speedKb == m_lastSpeed) {
        return;
    }
    m_lastSpeed = speedKb;
    // Padded to ten characters: 12.34 becomes six spaces and "12.3", and the padding is kept when
    // the text is centred.
    setCellText(row, kSpeedColumn, QString::asprintf("%10.1f", static_cast<double>(speedKb)));
}

void CMerrowDlg::SetRowRetry(int row, int retry, int retries) {
    m_lastSpeed = kNoSpeed; // the next speed replaces this text, whatever it is
    setCellText(row, kSpeedColumn,
                QString::fromStdString(update::messages::fillMessage(
                    update::messages::kDownloadRetrying,
                    {std::to_string(retry), std::to_string(retries)})));
}

void CMerrowDlg::SetRowSize(int row, long sizeKb) {
    setCellText(row, kSizeColumn, QString::number(sizeKb));
}

void CMerrowDlg::HideRowButton(int row) {
    if (LumButton* button = rowButton(row)) {
        button->hide();
        placeRowButtons();
    }
}

RowState CMerrowDlg::rowState(int row) const {
    const auto it = m_rowStates.find(row);
    return it == m_rowStates.end() ? RowState::Downloading : it->second;
}

int CMerrowDlg::rowPercent(int row) const {
    const auto it = m_rowPercents.find(row);
    return it == m_rowPercents.end() ? 0 : it->second;
}

QString CMerrowDlg::rowText(int row, int column) const {
    // Checked against the row's own text list, which can be shorter than columnCount.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_rows[row].size()) {
        return {};
    }
    return m_rows[row][column];
}

LumButton* CMerrowDlg::rowButton(int row) const {
    const auto it = m_rowButtons.find(row);
    return it == m_rowButtons.end() ? nullptr : it->second;
}

QRect CMerrowDlg::rowRect(int row) const {
    // Rows above the top get a negative y; with height 23 and top row 4, row 6 starts at 46.
    return QRect(0, (row - topRow()) * rowHeight(), rowsWidth(), rowHeight());
}

QRect CMerrowDlg::cellRect(int row, int column) const {
    const QRect rect = rowRect(row);
    return QRect(rect.left() + columnLeft(column), rect.top(), m_header->sectionSize(column),
                 rect.height());
}

bool CMerrowDlg::viewportEvent(QEvent* event) {
    // The layout is redone before the base class handles the resize, so the scroll range and
    // buttons match the new height.
    if (event->type() == QEvent::Resize) {
        relayout();
    }
    if (event->type() == QEvent::ToolTip) {
        showNameTip(*static_cast<QHelpEvent*>(event));
        // Returning true keeps the default tooltip handling from running.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CMerrowDlg::showNameTip(const QHelpEvent& help) {
    // Names are cut to what fits in the column (and to 29 characters): the tip
    // over a name cell tells it whole.
    const QPoint at = help.pos();
    // For y 50, height 23 and top 2 this gives row 4. A negative y is mapped to -1 because integer
    // division would round it toward zero, into the top row.
    const int row = at.y() >= 0 ? topRow() + at.y() / rowHeight() : -1;
    // The cell test also rejects points to the right of the name column.
    if (row < rowCount() && row >= 0 && cellRect(row, kNameColumn).contains(at)) {
        QToolTip::showText(help.globalPos(), rowText(row, kNameColumn), viewport(),
                           cellRect(row, kNameColumn));
    } else {
        // Hiding at every other position stops a name tip from lingering over other cells.
        QToolTip::hideText();
    }
}

void CMerrowDlg::paintEvent(QPaintEvent* event) {
    // With no rows the white background fill of the viewport shows instead.
    if (m_rows.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setFont(font());
    // One row more than visibleRows is drawn for the partly shown bottom row: a height of 100 with
    // 23-pixel rows gives 4 full rows plus a fifth that is cut off.
    const int last = std::min(rowCount(), topRow() + visibleRows() + 1) - 1;
    for (int row = topRow(); row <= last; ++row) {
        if (rowRect(row).intersects(event->rect())) {
            paintRow(painter, row);
        }
    }
    // The odd colour continues below the last row, down to the bottom.
    const int below = rowRect(rowCount() - 1).bottom() + 1;
    if (below < viewport()->height()) {
        painter.fillRect(QRect(0, below, rowsWidth(), viewport()->height() - below),
                         m_rowColourOdd);
    }
}

void CMerrowDlg::paintRow(QPainter& painter, int row) const {
    const QRect rect = rowRect(row);
    // Parity follows the row index: row 0 takes the even colour.
    painter.fillRect(rect, row % 2 == 1 ? m_rowColourOdd : m_rowColourEven);
    painter.setPen(m_textColour);
    const RowState state = rowState(row);
    for (int column = 0; column < columnCount(); ++column) {
        const QRect cell = cellRect(row, column);
        if (column == m_progressColumn) {
            // The state selects the segment pictures; the frame picture is shared by both states.
            const SkinBitmaps& segment =
                state == RowState::Installing ? m_installSegment : m_downloadSegment;
            paintProgressCell(painter, cell, m_frameImage, segment, rowPercent(row));
            continue;
        }
        // A row without a button yet still draws its button cell's text.
        if (column == kButtonColumn && rowButton(row)) {
            continue; // the button covers the cell
        }
        // While installing, the size cell shows a fixed text; the stored size is kept.
        const QString text = column == kSizeColumn && state == RowState::Installing
                                 ? QStringLiteral("正在安装..")
                                 : cellText(row, column);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
    }
}

// Deltas are ignored: rows are drawn from topRow, so the whole viewport repaints.
void CMerrowDlg::scrollContentsBy(int, int) {
    viewport()->update();
    placeRowButtons();
}

bool CMerrowDlg::eventFilter(QObject* watched, QEvent* event) {
    // A cancel counts only for a left press on the button itself: the row is the
    // button's own, not the row the list last saw the cursor over (moves over a
    // child go to the child).
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_notifyWindow) {
        for (const auto& [row, button] : m_rowButtons) {
            if (button == watched && button->isVisible()) {
                m_notifyWindow->Post({update::MyMessageCode::CancelRow, nullptr, row});
                break;
            }
        }
    }
    // The event is passed on, so the button still receives its press and shows its pressed frame.
    return QAbstractScrollArea::eventFilter(watched, event);
}

QString CMerrowDlg::cellText(int row, int column) const {
    return rowText(row, column).left(kTextLimit);
}

void CMerrowDlg::setCellText(int row, int column, const QString& text) {
    // Checked against columnCount, not the row's stored texts, so the padding below can create the
    // cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return;
    }
    QStringList& texts = m_rows[row];
    while (texts.size() <= column) {
        texts.append(QString());
    }
    // An unchanged text repaints nothing.
    if (texts[column] != text) {
        texts[column] = text;
        updateRow(row);
    }
}

int CMerrowDlg::columnLeft(int column) const {
    int left = 0;
    // Also bounded by columnCount, so rowsWidth gets the total of all sections.
    for (int before = 0; before < column && before < columnCount(); ++before) {
        left += m_header->sectionSize(before);
    }
    return left;
}

int CMerrowDlg::rowsWidth() const {
    return columnLeft(columnCount());
}

int CMerrowDlg::topRow() const {
    return verticalScrollBar()->value();
}

int CMerrowDlg::visibleRows() const {
    // At least 1 keeps the page step and the visible span positive in a viewport shorter than one
    // row.
    return std::max(viewport()->height() / rowHeight(), 1);
}

void CMerrowDlg::updateRow(int row) {
    if (row >= 0 && row < rowCount()) {
        viewport()->update(rowRect(row));
    }
}

void CMerrowDlg::updateFromRow(int row) {
    const int top = rowRect(row).top();
    // Every row below moved by one, so everything down to the viewport's bottom repaints.
    viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

void CMerrowDlg::relayout() {
    layoutHeader();
    updateScrollBar();
    placeRowButtons();
}

void CMerrowDlg::layoutHeader() {
    const int height = m_header->sizeHint().height();
    // The margin reserves the header's height at the top, and the header is placed in that margin,
    // above the viewport.
    setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
}

void CMerrowDlg::updateScrollBar() {
    verticalScrollBar()->setPageStep(visibleRows());
    // The range counts top rows: 10 rows with 4 visible scroll from 0 to 6.
    verticalScrollBar()->setRange(0, std::max(rowCount() - visibleRows(), 0));
}

void CMerrowDlg::placeRowButtons() {
    const bool hasButtonColumn = columnCount() > kButtonColumn;
    const int first = topRow();
    const int last = std::min(rowCount(), first + visibleRows() + 1) - 1;
    for (const auto& [row, button] : m_rowButtons) {
        // Buttons of rows scrolled out of view or deleted are hidden, not destroyed, and are
        // reused by index.
        if (row < first || row > last || !hasButtonColumn) {
            button->hide();
        }
    }
    if (!hasButtonColumn) {
        return;
    }
    const int x = columnLeft(kButtonColumn);
    for (int row = first; row <= last; ++row) {
        LumButton* button = buttonFor(row);
        const QRect rect = rowRect(row);
        // Centred between the column's left edge and the row's right edge.
        const int dy = rect.height() - button->height();
        const int dx = (rect.width() - x) - button->width();
        // A button with no spare room on either axis sits at the cell's top-left corner instead.
        if (dy * 0.5 > 0 && dx * 0.5 > 0) {
            button->MoveTo(static_cast<int>(rect.left() + x + dx * 0.5),
                           static_cast<int>(rect.top() + dy * 0.5));
        } else {
            button->MoveTo(rect.left() + x, rect.top());
        }
        button->show();
    }
}

LumButton* CMerrowDlg::buttonFor(int row) {
    if (LumButton* button = rowButton(row)) {
        return button;
    }
    auto* button = new LumButton(viewport());
    // A click focuses it (its pressed frame needs the focus); Tab passes it by.
    button->setFocusPolicy(Qt::ClickFocus);
    // Takes the strip current now; later SetButtonBitmap calls do not reach this button.
    button->setStripImage(m_buttonStrip.picture, m_buttonStrip.sharp);
    // The list watches the button's events so that its left presses become cancel messages.
    button->installEventFilter(this);
    m_rowButtons.emplace(row, button);
    updateRow(row); // its cell no longer draws the text
    return button;
}

} // namespace update_ui
