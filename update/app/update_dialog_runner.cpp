/*
 * The program's DialogRunner builds the window on the stack and blocks in its modal loop.
 */
#include "update/app/update_dialog_runner.h"

#include "update/ui/update_dialog.h"

namespace update_app {

void runUpdateDialog() {
    update_ui::CUpDateDlg dialog;
    dialog.exec();
}

} // namespace update_app
