#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "config_store/config_store.h"
#include "lum2wui/include/lum2wui.h"

namespace lum2wui {

// Something the drawing side keeps beside an image entry (the decoded picture) or a
// control record (a watch on its window) without this Qt-free core knowing its type.
// The document frees it together with what it is attached to.
class Attachment {
public:
    virtual ~Attachment() = default;
};

// One entry of a document's image table.
struct ImageEntry {
    std::uint16_t id = 0;
    std::string fileName; // as stored: may use '\' when the file was written on Windows
    std::unique_ptr<Attachment> picture; // none until first drawn, then kept
};

// A control record with what the drawing side keeps beside it.
struct ControlEntry {
    std::unique_ptr<_struct_ctl> record;
    std::unique_ptr<Attachment> windowWatch;
};

// An open skin document: its store, runtime path and registries. Owned by the
// document registry (document_registry.h). GUI thread only.
class SkinDocument {
public:
    // The full path of an image entry's picture: the runtime path followed directly
    // by the file name, with '\' turned into '/'.
    std::string picturePath(const ImageEntry& entry) const;

    // Lookups by the low 16 bits of `id`; null when nothing is filed there.
    ImageEntry* findImage(unsigned int id);
    ControlEntry* findControl(unsigned int id);

    // Filled in by the document side; see skin_document.cpp.
};

// The open document filed under `handle`; null for 0 or an unknown handle.
SkinDocument* findDocument(std::uint32_t handle);

} // namespace lum2wui
