/*
 * Applies the download list's look in one pass, before any row exists: colours, bar pictures, five
 * columns, header pictures, button strip and row height. The strip has to be set now, because each
 * row button takes the strip that is current when it is made.
 */
#include "update/ui/download_list_config.h"

#include <QColor>
#include <QString>

#include "update/ui/com_body_header.h"
#include "update/ui/merrow_list.h"

namespace update_ui {

void configureDownloadList(CMerrowDlg& list) {
    list.SetRowColors(QColor(242, 243, 246), QColor(220, 235, 246), Qt::black,
                      QColor(163, 240, 233), Qt::black);
    list.setProgressColumn(2);
    list.LoadProgressImages(134, 135, 146);
    // Each column is inserted at the current end, so indices 0 to 4 line up with the list's name,
    // size, progress (2), speed and button columns.
    list.InsertColumn(0, QStringLiteral("任务名"), 85);
    list.InsertColumn(1, QStringLiteral("大小(KB)"), 60);
    list.InsertColumn(2, QStringLiteral("进度"), 170);
    list.InsertColumn(3, QStringLiteral("速度(KB/S)"), 80);
    list.InsertColumn(4, QStringLiteral("取消"), 36);
    list.SetHeaderImages(129, 129, QColor(218, 221, 228), QColor(4, 73, 142), HeaderStyle::Bitmap,
                         140);
    list.SetButtonBitmap(144);
    list.SetRowHeight(23);
}

} // namespace update_ui
