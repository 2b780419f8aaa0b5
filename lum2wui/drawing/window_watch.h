#pragma once

#include "lum2wui/document/skin_document.h"

class QWidget;

namespace lum2wui {

// A control's window as the host last painted it. Hosts may delete the widget at any
// time, which would leave the record's `window` dangling; the watch kept beside the
// record notices.

// Records `window` (null allowed) in the control's record and watches it.
void recordWindow(ControlEntry& control, QWidget* window);

// The recorded window while it is alive and still the one the record holds; null
// otherwise. A window found deleted is cleared from the record.
QWidget* recordedWindow(ControlEntry& control);

} // namespace lum2wui
