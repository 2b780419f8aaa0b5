#pragma once

namespace update_app {

// Gives the application object Update's identity: the name of its executable
// (the default caption of its message boxes), its version 1.0.0.6 and skin
// picture 128 as the icon of every window. It sets no display name, so window
// titles are exactly the captions. Call once, after the QApplication has been
// made.
void applyApplicationIdentity();

} // namespace update_app
