#pragma once

#include <map>

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>

#include "update/ui/skin_bitmaps.h"

class QHelpEvent;
class QProxyStyle;
class QStandardItemModel;

namespace update {
class MessageTarget;
}

namespace update_ui {

class CComBodyClass;
class LumButton;
enum class HeaderStyle;

enum class RowState { Downloading = 0, Installing = 1 };

// The download list: one owner-drawn row per task with its name, size, a bar of
// picture segments with its percent, its speed and a cancel button. Rows are
// addressed by index; state, percent and buttons stay keyed by index when rows
// are deleted (the engine sends them again for the task now at an index).
//
// A row repaints when one of its values changes, so an idle list costs nothing.
// The tooltip over a name cell shows the whole name, however it is cut.
// Rows scroll a whole row at a time; there is no horizontal scroll bar and no
// selection. GUI thread only.
class CMerrowDlg : public QAbstractScrollArea {
public:
    explicit CMerrowDlg(QWidget* parent = nullptr);

    // Colours of odd rows (and of the area below the last row), of even rows and
    // of the texts. The list shows no selection: the selected colours are taken
    // for the dialog's sake and never drawn.
    void SetRowColors(const QColor& odd, const QColor& even, const QColor& text,
                      const QColor& selectedBack, const QColor& selectedText);
    // Skin picture ids of the bar's frame and of its segments while downloading
    // and while installing; a bar whose pictures are missing is not drawn.
    void LoadProgressImages(int frameId, int downloadSegmentId, int installSegmentId);
    void setProgressImages(const QImage& frame, const QImage& downloadSegment,
                           const QImage& installSegment);
    // Forwards to the header's SetImages; the header takes its background's height.
    void SetHeaderImages(int backgroundId, int alternateId, const QColor& backColour,
                         const QColor& textColour, HeaderStyle style, int separatorId);
    // The strip (skin picture id, or image) of row buttons made from now on.
    void SetButtonBitmap(int id);
    void setButtonImage(const QImage& strip);
    // Row height in pixels; 0 takes a height from the font.
    void SetRowHeight(int height);
    int rowHeight() const;
    // Column drawn as a progress bar; -1 for none.
    void setProgressColumn(int column);
    int progressColumn() const { return m_progressColumn; }
    // Receives {CancelRow, row} when a row's cancel button is pressed; not owned,
    // may be null.
    void setNotifyWindow(update::MessageTarget* target) { m_notifyWindow = target; }
    update::MessageTarget* notifyWindow() const { return m_notifyWindow; }

    // Adds a centred column before `column` (clamped to the column count).
    void InsertColumn(int column, const QString& title, int width);
    void SetColumnWidth(int column, int width);
    int columnCount() const;

    // Inserts a row before `row` (clamped to the row count) with `name` in column 0.
    void InsertRow(int row, const QString& name);
    // Removes a row; the rows below move up. Out-of-range rows are ignored.
    void DeleteRow(int row);
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Scrolls so that the row is wholly visible.
    void EnsureRowVisible(int row);

    void SetRowState(int row, RowState state);
    // Progress `fraction` in 0..1, shown as a whole percent (see percentFromFraction).
    void SetRowProgress(int row, float fraction);
    // Speed in KB/s into column 3, "%10.1f". A speed equal to the last one set on
    // any row changes nothing.
    void SetRowSpeed(int row, float speedKb);
    // "重试 RETRY/RETRIES" into column 3, in place of the speed, until a speed is
    // set again.
    void SetRowRetry(int row, int retry, int retries);
    // Size in KB into column 1.
    void SetRowSize(int row, long sizeKb);
    // Hides the row's button; a row that still exists at that index shows it again.
    void HideRowButton(int row);

    RowState rowState(int row) const;
    int rowPercent(int row) const;
    QString rowText(int row, int column) const;
    // The row's button, or null before the row was first shown.
    LumButton* rowButton(int row) const;
    // Viewport coordinates of a row and of one of its cells.
    QRect rowRect(int row) const;
    QRect cellRect(int row, int column) const;
    CComBodyClass* headerView() const { return m_header; }

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintRow(QPainter& painter, int row) const;
    void showNameTip(const QHelpEvent& help);
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    int columnLeft(int column) const;
    int rowsWidth() const;
    int topRow() const;
    int visibleRows() const;
    void updateRow(int row);
    void updateFromRow(int row);
    void relayout();
    void layoutHeader();
    void updateScrollBar();
    void placeRowButtons();
    LumButton* buttonFor(int row);

    CComBodyClass* m_header;
    QStandardItemModel* m_columns;
    QProxyStyle* m_scrollBarStyle;
    QColor m_rowColourOdd{192, 210, 212};
    QColor m_rowColourEven{222, 236, 246};
    QColor m_textColour = Qt::black;
    SkinBitmaps m_frameImage;
    SkinBitmaps m_downloadSegment;
    SkinBitmaps m_installSegment;
    SkinBitmaps m_buttonStrip;
    QList<QStringList> m_rows;              // cell texts; rows move with insertion and deletion
    std::map<int, RowState> m_rowStates;    // by row index; absent is Downloading
    std::map<int, int> m_rowPercents;       // by row index; absent is 0
    std::map<int, LumButton*> m_rowButtons; // by row index; children of the viewport
    int m_progressColumn = -1;
    float m_lastSpeed = 0.0f;
    int m_rowHeight = 23;
    update::MessageTarget* m_notifyWindow = nullptr;
};

} // namespace update_ui
