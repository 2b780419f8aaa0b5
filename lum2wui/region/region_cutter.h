#pragma once

#include "lum2wui/document/skin_document.h"

class QWidget;

namespace lum2wui {

// Cuts `window` to the region of `control` (see controlRegion in region_builder.h),
// built from the picture of its image entry as kept for drawing (control_picture.h),
// and sets rgnApplied. A region without pixels becomes a mask that shows nothing; a
// control type without region has the window's mask removed. Does nothing, leaving
// the mask and rgnApplied as they were, when `window` is null, the image entry is
// missing or its picture cannot be had. GUI thread.
void cutControlRegion(QWidget* window, SkinDocument& document, _struct_ctl& control);

} // namespace lum2wui
