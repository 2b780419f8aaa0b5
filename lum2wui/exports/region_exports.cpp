/*
 * Finds the document by handle and the control by id, returning silently when either is missing,
 * then cuts the window's region from that control's record.
 */
#include "lum2wui/include/lum2wui.h"

#include "lum2wui/document/skin_document.h"
#include "lum2wui/region/region_cutter.h"

void wuiSetControlRgn(QWidget* window, std::uint32_t handle, unsigned int id) {
    lum2wui::SkinDocument* const document = lum2wui::findDocument(handle);
    if (document == nullptr) {
        return;
    }
    lum2wui::ControlEntry* const control = document->findControl(id);
    if (control == nullptr) {
        return;
    }
    lum2wui::cutControlRegion(window, *document, *control->record);
}
