#pragma once

#include <QString>

#include "update/app/program_directory.h"

namespace update_app {

// The problem in the user's words (Chinese, as every text of Update's window),
// naming the folder and what to do instead.
QString startRefusalText(const StartProblem& problem);

// Shows startRefusalText in a message box a desktop user sees: caption "提示",
// no icon, an OK button, no owner. Returns once it is answered or closed. GUI
// thread, with the QApplication made.
void showStartRefusal(const StartProblem& problem);

// Whether a window shown now reaches a screen someone looks at: false on Qt's
// offscreen and minimal platforms, where a box would wait for an answer that
// never comes.
bool windowsReachAScreen();

} // namespace update_app
