#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lum2wui/document/skin_document.h"

// The process's open documents under their handles. Handles count up from 1 and are
// never handed out twice while the library stays loaded, so a stale handle finds
// nothing instead of another document. GUI thread only; nothing is locked.
namespace lum2wui {

// Files `document` and returns its new handle; 0 for a null document, or (the
// document is then closed) when every 32-bit handle has been used. Layer tests get a
// handle for findDocument with fileDocument(readSkinFile(path)).
std::uint32_t fileDocument(std::unique_ptr<SkinDocument> document);

// Closes and frees the document filed under `handle`; false when there is none.
bool closeDocument(std::uint32_t handle);

// The lowest handle of an open document on the file `path` names (see
// FileIdentity::sameFile); 0 when there is none.
std::uint32_t findOpenDocument(const std::string& path);

// True when `record` is filed in any open document.
bool isRecordFiled(const _struct_ctl* record);

} // namespace lum2wui
