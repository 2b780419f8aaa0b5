#include "lum2wui/region/region_cutter.h"

#include <optional>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "lum2wui/picture/picture_file.h"
#include "lum2wui/region/region_builder.h"
#include "platform/gui/window_region.h"

namespace lum2wui {

void cutControlRegion(QWidget* window, SkinDocument& document, _struct_ctl& control) {
    if (window == nullptr) {
        return;
    }
    const ImageEntry* entry = document.findImage(control.image);
    if (entry == nullptr) {
        return;
    }
    // Read from the file on every cut, not taken from the picture kept for drawing:
    // the region follows the file as it is now, as on Windows builds of the host.
    const QImage picture = readPictureFile(document.picturePath(*entry));
    if (picture.isNull()) {
        return;
    }
    if (const std::optional<QRegion> region = controlRegion(control, picture)) {
        platform::setWindowRegion(*window, *region);
    } else {
        window->clearMask();
    }
    control.rgnApplied = 1;
}

} // namespace lum2wui
