#pragma once

#include <memory>
#include <string>

#include "lum2wui/document/skin_document.h"

namespace lum2wui {

// Opens the skin file at `path` and reads its image table and control sections
// into a new document. The store's enumeration order decides which of two names
// with the same id counts: the first. Reading writes nothing. Null, with the store
// closed again, when the store cannot be opened or the file lacks the skin flag.
std::unique_ptr<SkinDocument> readSkinFile(const std::string& path);

// Opens (or starts) the store at `path` and writes the identification block with
// `toolVersion`; the document starts without images or controls whatever the file
// holds. Null when the store cannot be opened, or when its folder is missing or may
// not be written to, so the file could never be saved.
std::unique_ptr<SkinDocument> createSkinFile(const std::string& path, int toolVersion);

} // namespace lum2wui
