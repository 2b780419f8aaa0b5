#pragma once

#include "lum2wui/document/skin_document.h"

class QWidget;

namespace lum2wui {

// Cuts `window` to the region of `control` (see controlRegion in region_builder.h),
// built from the picture file of its image entry, read afresh, and sets rgnApplied.
// A region without pixels becomes a mask that shows nothing; a control type without
// region has the window's mask removed. Does nothing, leaving the mask and
// rgnApplied as they were, when `window` is null, the image entry is missing or
// its picture cannot be read. GUI thread.
void cutControlRegion(QWidget* window, SkinDocument& document, _struct_ctl& control);

} // namespace lum2wui
