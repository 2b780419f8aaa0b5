// The document, control and image functions of lum2wui.h.

#include "lum2wui/include/lum2wui.h"

#include <memory>

#include "lum2wui/document/document_registry.h"
#include "lum2wui/document/enumeration_position.h"
#include "lum2wui/document/skin_file.h"
#include "lum2wui/document/skin_reader.h"

using lum2wui::ControlKeySet;
using lum2wui::findDocument;
using lum2wui::SkinDocument;

namespace {

// Section and key names carry the full number the host passed, read as a signed
// 32-bit value: id 4294967295 names "CTL-1", id 65541 names "CTL65541", not "CTL5".
int fullNumber(unsigned int id) {
    return static_cast<int>(id);
}

std::string controlSection(unsigned int id) {
    return lum2wui::controlSectionName(fullNumber(id));
}

// Results of wuiAddControl.
constexpr int kAdded = 0;
constexpr int kNoDocument = 1;
constexpr int kNoRecordOrHandle = 2;
constexpr int kIdTaken = 4;
constexpr int kRecordAlreadyFiled = 5;

// Results of wuiEditControlProperty.
constexpr int kEdited = 0;
constexpr int kNoRecord = 3;

constexpr const char* kEraseImage = "ERASE";

} // namespace

std::uint32_t wuiCreate(const char* path, int toolVersion) {
    if (path == nullptr) {
        return 0;
    }
    std::unique_ptr<SkinDocument> document = lum2wui::createSkinFile(path, toolVersion);
    return document ? lum2wui::fileDocument(std::move(document)) : 0;
}

std::uint32_t wuiOpen(const char* path) {
    if (path == nullptr) {
        return 0;
    }
    if (const std::uint32_t open = lum2wui::findOpenDocument(path); open != 0) {
        return open;
    }
    std::unique_ptr<SkinDocument> document = lum2wui::readSkinFile(path);
    return document ? lum2wui::fileDocument(std::move(document)) : 0;
}

void wuiClose(std::uint32_t handle) {
    lum2wui::closeDocument(handle);
}

void wuiSetRuntimePath(std::uint32_t handle, std::string path) {
    if (SkinDocument* document = findDocument(handle)) {
        document->setRuntimePath(std::move(path));
    }
}

_struct_ctl* wuiGetControlById(std::uint32_t handle, unsigned int id) {
    SkinDocument* document = findDocument(handle);
    lum2wui::ControlEntry* control = document ? document->findControl(id) : nullptr;
    return control ? control->record.get() : nullptr;
}

int wuiAddControl(std::uint32_t handle, _struct_ctl* record) {
    if (record == nullptr || handle == 0) {
        return kNoRecordOrHandle;
    }
    SkinDocument* document = findDocument(handle);
    if (document == nullptr) {
        return kNoDocument;
    }
    if (document->findControl(record->id) != nullptr) {
        return kIdTaken;
    }
    // Filing a record twice would free it twice when its documents close.
    if (lum2wui::isRecordFiled(record)) {
        return kRecordAlreadyFiled;
    }
    std::unique_ptr<_struct_ctl> owned(record);
    document->fileControl(record->id, owned);
    lum2wui::writeControlSection(document->store(), controlSection(record->id), *record,
                                 ControlKeySet::OnAdd);
    return kAdded;
}

int wuiEditControlProperty(std::uint32_t handle, _struct_ctl* record, int previousId) {
    if (record == nullptr) {
        return kNoRecord;
    }
    SkinDocument* document = findDocument(handle);
    if (document == nullptr) {
        return kNoDocument;
    }
    if (previousId != 0) {
        cfgEraseSection(document->store(), lum2wui::controlSectionName(previousId).c_str());
    }
    record->sized = 0;
    record->rgnApplied = 0;
    lum2wui::writeControlSection(document->store(), controlSection(record->id), *record,
                                 ControlKeySet::OnEdit);
    return kEdited;
}

bool wuiRemoveControl(std::uint32_t handle, unsigned int id) {
    SkinDocument* document = findDocument(handle);
    lum2wui::ControlEntry* control = document ? document->findControl(id) : nullptr;
    if (control == nullptr || control->record->id != id) {
        return false;
    }
    cfgEraseSection(document->store(), controlSection(control->record->id).c_str());
    document->removeControl(static_cast<std::uint16_t>(id));
    return true;
}

void wuiEraseControl(std::uint32_t handle, unsigned int id) {
    if (SkinDocument* document = findDocument(handle)) {
        cfgEraseSection(document->store(), controlSection(id).c_str());
    }
}

void wuiSetVisiable(std::uint32_t handle, unsigned int id, int visible) {
    if (_struct_ctl* record = wuiGetControlById(handle, id)) {
        record->visible = visible != 0 ? 1 : 0;
    }
}

bool wuiSetImage(std::uint32_t handle, unsigned int id, std::string fileName) {
    SkinDocument* document = findDocument(handle);
    if (document == nullptr) {
        return false;
    }
    const std::string key = lum2wui::imageKeyName(fullNumber(id));
    if (fileName == kEraseImage) {
        // Only an entry filed under exactly this id goes: IMG65541 does not erase IMG5.
        if (const lum2wui::ImageEntry* entry = document->findImage(id); entry && entry->id == id) {
            document->removeImage(entry->id);
        }
        return cfgEraseKey(document->store(), lum2wui::kImageSection, key.c_str());
    }
    // A picture already loaded stays: the new name counts from the next open.
    lum2wui::ImageEntry& entry = document->imageAt(static_cast<std::uint16_t>(id));
    entry.fileName = fileName;
    return cfgSetValue(document->store(), lum2wui::kImageSection, key.c_str(), fileName.c_str());
}

std::string wuiGetImageByID(std::uint32_t handle, unsigned int id) {
    SkinDocument* document = findDocument(handle);
    const lum2wui::ImageEntry* entry = document ? document->findImage(id) : nullptr;
    return entry ? entry->fileName : std::string();
}

WuiPosition wuiFindFirstControlPosition(std::uint32_t handle) {
    SkinDocument* document = findDocument(handle);
    return document ? lum2wui::firstPosition(document->controls()) : nullptr;
}

WuiPosition wuiFindFirstImagePosition(std::uint32_t handle) {
    SkinDocument* document = findDocument(handle);
    return document ? lum2wui::firstPosition(document->images()) : nullptr;
}

_struct_ctl* wuiFindNextControl(std::uint32_t handle, WuiPosition& position) {
    SkinDocument* document = findDocument(handle);
    if (document == nullptr) {
        position = nullptr;
        return nullptr;
    }
    const lum2wui::ControlEntry* control = lum2wui::takeNext(document->controls(), position);
    return control ? control->record.get() : nullptr;
}

void wuiFindNextImageID(std::uint32_t handle, WuiPosition& position, int& id,
                        std::string& fileName) {
    SkinDocument* document = findDocument(handle);
    if (document == nullptr) {
        position = nullptr;
        return;
    }
    if (const lum2wui::ImageEntry* entry = lum2wui::takeNext(document->images(), position)) {
        id = entry->id;
        fileName = entry->fileName;
    }
}
