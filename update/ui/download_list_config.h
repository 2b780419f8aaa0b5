#pragma once

namespace update_ui {

class CMerrowDlg;

// Update's download list as its window shows it: row colours, the bar's pictures
// in column 2, the five centred columns "任务名" 85, "大小(KB)" 60, "进度" 170,
// "速度(KB/S)" 80 and "取消" 36 pixels wide, the header's and the row buttons'
// pictures, and rows 23 pixels high. Call it once, on a list without columns.
void configureDownloadList(CMerrowDlg& list);

} // namespace update_ui
