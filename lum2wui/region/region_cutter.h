#pragma once

#include "lum2wui/document/skin_document.h"

class QWidget;

namespace lum2wui {

// Cuts `window` to the region of `control` (key-colour pixels of its cell left out),
// read afresh from the picture file of its image entry, and sets rgnApplied.
// Does nothing when the image entry or the picture file is missing, or `window` is
// null. GUI thread.
void cutControlRegion(QWidget* window, SkinDocument& document, _struct_ctl& control);

} // namespace lum2wui
