#pragma once

class QWidget;

namespace crash_sender_ui {

// Shows the About box, with the program's name and version, over `parent`: window
// modal, without waiting for it; it deletes itself when closed. GUI thread.
void showAboutBox(QWidget* parent);

} // namespace crash_sender_ui
