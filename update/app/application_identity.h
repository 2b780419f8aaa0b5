#pragma once

namespace update_app {

// Gives the application object Update's identity: the name of its executable
// (the default caption of its message boxes), its version 1.0.0.6, the product
// name "自动更新程序" as its display name, and skin picture 128 as the icon of
// every window. Call once, after the QApplication has been made.
void applyApplicationIdentity();

} // namespace update_app
