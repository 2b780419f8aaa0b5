#pragma once

#include "lum2wui/document/skin_document.h"

class QWidget;

namespace lum2wui {

// The only places where the library sizes or moves a host's window. Every function
// takes a null window as "no window" and then changes no window.

// First paint of a plain image control: the window gets the cell's size (keeping its
// position) and `sized` is set, once, unless adjustSize is set (the host sizes such
// windows). Later paints leave the size the host gives it.
void sizeWindowOnFirstPaint(_struct_ctl& control, QWidget* window);

// Every draw of a button: on the first, the window gets the size of one state image
// (not when stateCount is 0: there is no such image, and `sized` stays clear); with
// adjustPosition set, the window goes to the control rectangle each time.
void placeButtonWindow(_struct_ctl& control, QWidget* window);

// Stores the low 16 bits of x and y as ctlX and ctlY; a button's recorded window
// moves to (x, y) at once, with the full values, at size ctlW x ctlH.
void setControlPosition(ControlEntry& control, int x, int y);

// Stores the low 16 bits of cx and cy as ctlW and ctlH; when the control asks for a
// region, cuts `window`'s region again at once. No window is resized.
void setControlSize(QWidget* window, SkinDocument& document, _struct_ctl& control, int cx, int cy);

} // namespace lum2wui
