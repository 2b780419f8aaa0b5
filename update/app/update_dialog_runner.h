#pragma once

namespace update_app {

// Makes Update's window, update_ui::CUpDateDlg, with no parent and runs it
// modally until it has closed; the window is gone when this returns. It reads
// the lobby client's "lumgame.lcf" in the current directory. GUI thread.
void runUpdateDialog();

} // namespace update_app
