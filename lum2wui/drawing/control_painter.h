#pragma once

#include <cstdint>

#include <QRectF>

#include "lum2wui/document/skin_document.h"

class QPainter;
class QWidget;

namespace lum2wui {

// Paints one control from the host's paint handling of `window`, into `painter`.
// Stops when both are null, when the control is hidden and `drawHidden` is false, or
// when the document files no image under the control's image id. Otherwise records
// `window`, cuts its region when the control asks for one that is not applied yet,
// then: an image control is drawn plain (its window sized on the first paint) or, with
// adjustSize and splitType set, split over `window` (`state` is the nine-part mode);
// a button whose `state` is below stateCount stores it, is placed and is drawn with
// `painter`, which must be active on `window`. A picture that failed to load draws
// nothing, the other steps happen; a null painter draws nothing; a null window is
// neither sized, nor placed, nor cut, and split controls then draw nothing.
void paintControl(QWidget* window, QPainter* painter, SkinDocument& document, ControlEntry& control,
                  unsigned char state, bool drawHidden, bool centre);

// Stores `state`, clamped to the button's strip (0 when it has no state), places the
// recorded window as a button and asks it to repaint: the host's paint handling then
// paints the stored state (Qt draws on a widget only while it paints). Done whatever
// the control's type and visibility; nothing when the document files no image under
// the control's image id.
void setButtonStatus(SkinDocument& document, ControlEntry& control, int state);

// Draws the control's cell into `target` (painter pixels, natural size or stretched),
// leaving out pixels whose red, green and blue equal those of `colourKey`
// (0xAARRGGBB). False, drawing nothing, when the control's picture is missing or
// failed to load.
bool drawKeyedCell(QPainter& painter, SkinDocument& document, const _struct_ctl& control,
                   const QRectF& target, std::uint32_t colourKey);

} // namespace lum2wui
