#include "lum2wui/region/region_cutter.h"

#include <optional>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "lum2wui/picture/control_picture.h"
#include "lum2wui/region/region_builder.h"
#include "platform/gui/window_region.h"

namespace lum2wui {

void cutControlRegion(QWidget* window, SkinDocument& document, _struct_ctl& control) {
    if (window == nullptr) {
        return;
    }
    const std::optional<RegionShape> shape = regionShapeOf(control);
    const QRect area = shape ? readArea(*shape) : QRect();
    // The picture kept for drawing: decoding the file again on every cut would let a
    // host's repeated cuts of a large picture cost a full decoding each.
    ControlPicture* picture = controlPicture(document, control, area);
    if (picture == nullptr || !picture->cover(area)) {
        return;
    }
    if (const std::optional<QRegion> region =
            controlRegion(control, picture->pixels(), picture->origin())) {
        platform::setWindowRegion(*window, *region);
    } else {
        window->clearMask();
    }
    control.rgnApplied = 1;
}

} // namespace lum2wui
